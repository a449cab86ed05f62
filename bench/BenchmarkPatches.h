#pragma once

// The benchmark patches, shared by the engine and host benchmarks and by the engine test
// that checks renders against the reference data, so all of them measure and check the
// same sounds.

#include "support/ParameterTable.h"

namespace benchmarkpatches
{
// A patch is written into a target: the engine's parameter table, or anything with a
// member `bool set (const char* id, float value)` that takes the plain value (the host
// benchmark's adapter for the plug-in's host parameters). The ids are string literals.

// Sets a parameter; false for an id the layout does not have (the table itself would
// ignore it quietly in a release build).
inline bool set (ParameterTable& table, const char* id, float value)
{
    if (table.getRawParameterValue (id) == nullptr)
        return false;

    table.set (id, value);
    return true;
}

template <typename Target>
bool set (Target& target, const char* id, float value)
{
    return target.set (id, value);
}

template <typename Target>
bool defaultPatch (Target&) { return true; }

template <typename Target>
bool heavyPatch (Target& t)
{
    // Both oscillators distorted, with drift, sync and a detune in hertz.
    return set (t, "osc1Wave", 8.0f)          // pwm, so the pulse-width route is heard
        && set (t, "osc1DcwDepth", 1.0f)
        && set (t, "osc2Wave", 1.0f)          // square
        && set (t, "osc2DcwDepth", 1.0f)
        && set (t, "osc2Level", 0.0f)
        && set (t, "oscDrift", 1.0f)
        && set (t, "syncOsc2", 1.0f)
        && set (t, "detuneMode", 1.0f)        // hz
        && set (t, "osc2DetuneHz", 3.0f)

        // The sub in phase-distortion mode.
        && set (t, "subMode", 1.0f)           // pd
        && set (t, "subLevel", -6.0f)
        && set (t, "subDcwDepth", 0.5f)

        // Pink noise, split between before and after the filter.
        && set (t, "noiseColour", 1.0f)       // pink
        && set (t, "noiseLevel", -20.0f)
        && set (t, "noiseRouting", 0.5f)

        // Diode drive.
        && set (t, "driveMode", 1.0f)         // diode
        && set (t, "drive", 18.0f)

        // The phase filter with resonance and its envelope.
        && set (t, "filterModel", 3.0f)       // phase
        && set (t, "filterReso", 0.6f)
        && set (t, "filterEnvAmount", 24.0f)
        && set (t, "filterCutoff", 800.0f)

        // The LFO driving cutoff, pulse width and pitch through the matrix.
        && set (t, "lfo1Depth", 1.0f)
        && set (t, "lfo1Rate", 3.0f)
        && set (t, "mod2Source", 5.0f)        // lfo 1
        && set (t, "mod2Dest", 1.0f)          // cutoff
        && set (t, "mod2Amount", 0.3f)
        && set (t, "mod3Source", 5.0f)        // lfo 1
        && set (t, "mod3Dest", 21.0f)         // osc1 pw
        && set (t, "mod3Amount", 0.5f)
        && set (t, "mod4Source", 5.0f)        // lfo 1
        && set (t, "mod4Dest", 7.0f)          // pitch
        && set (t, "mod4Amount", 0.01f);
}

template <typename Target>
bool switchingPatch (Target& t)
{
    // A sub loud enough for its routing to matter and a drive that runs.
    return set (t, "subLevel", -6.0f)
        && set (t, "drive", 12.0f);
}

// Every block changes the drive position, the filter model and the sub routing.
template <typename Target>
bool switchEveryBlock (Target& t, long blockIndex)
{
    return set (t, "drivePosition", (float) (blockIndex % 2))
        && set (t, "filterModel", (float) (blockIndex % 4))
        && set (t, "subRouting", (float) ((blockIndex + 1) % 2));
}
} // namespace benchmarkpatches
