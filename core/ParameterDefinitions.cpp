/*
 * Builds the parameter table once, in host order, from small helpers that fill ParameterDefinition
 * records. Floats get linear or log-skewed ranges, choices get a range over item indices in steps
 * of 1, and switches are stepped between 0 and 1. Envelope groups are appended four at a time by
 * addEnvelopeParameters. The finished vector lives in a function-local static that
 * parameterDefinitions hands out by reference, so every caller sees the same entries at the same
 * indices.
 */
#include "ParameterDefinitions.h"
#include "ChoiceLists.h"

#include <cmath>

juce::NormalisableRange<float> logRange (float start, float end)
{
    juce::NormalisableRange<float> range (start, end);

    // JUCE raises the linear proportion to the skew, so this solves for the skew that puts the
    // geometric mean at proportion 0.5. For 20 to 20000 the mean is about 632, its proportion
    // about 0.0307 and the skew about 0.199, so 632 Hz sits at the middle of a control. A start of
    // 0, as in glide's 0 to 2, would make the mean equal the start and take the logarithm of zero,
    // so it gets the fixed 0.4 instead.
    if (start > 0.0f && end > 0.0f)
        range.skew = std::log (0.5f) / std::log ((std::sqrt (start * end) - start) / (end - start));
    else
        range.skew = 0.4f;

    return range;
}

juce::NormalisableRange<float> envelopeTimeRange()
{
    // For 0.001 to 4 s the geometric mean is about 0.063 s and the skew about 0.167, so the middle
    // of the control is about 63 ms.
    return logRange (0.001f, 4.0f);
}

namespace
{
ParameterDefinition floatParameter (const juce::String& id, const juce::String& name,
                                    juce::NormalisableRange<float> range, float defaultValue)
{
    // Only choice parameters carry a choices pointer.
    return { id, name, ParameterKind::floating, range, defaultValue, nullptr };
}

ParameterDefinition linearParameter (const juce::String& id, const juce::String& name, float start, float end, float defaultValue)
{
    // The braces build a range with no interval and no skew, so its values are continuous and
    // linear.
    return floatParameter (id, name, { start, end }, defaultValue);
}

ParameterDefinition choiceParameter (const juce::String& id, const juce::String& name,
                                     const juce::StringArray& choices, int defaultIndex)
{
    // The range runs from 0 to count minus 1 with an interval of 1, so values snap to item
    // indices, and the default is stored as an index. The pointer keeps the address of the array
    // passed in, so that array must outlive the table.
    return { id, name, ParameterKind::choice, { 0.0f, (float) (choices.size() - 1), 1.0f }, (float) defaultIndex, &choices };
}

ParameterDefinition boolParameter (const juce::String& id, const juce::String& name, bool defaultValue)
{
    // A switch is stored as 0 or 1, with an interval of 1 so that nothing in between is legal.
    return { id, name, ParameterKind::boolean, { 0.0f, 1.0f, 1.0f }, defaultValue ? 1.0f : 0.0f, nullptr };
}

std::vector<ParameterDefinition> buildDefinitions()
{
    const auto arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
    std::vector<ParameterDefinition> p;
    // Reserved at the expected count so that appending never reallocates.
    p.reserve (numParameters);

    // The order of these pushes is the host order: inserting or moving one shifts the index of
    // every parameter after it.
    p.push_back (choiceParameter ("osc1Wave", "osc 1 wave", waveChoices, 0));
    p.push_back (linearParameter ("osc1DcwDepth", "osc 1 dcw", 0.0f, 1.0f, 0.0f));
    // Each envelope call appends four entries: attack, decay and release on envelopeTimeRange, and
    // sustain linear from 0 to 1.
    addEnvelopeParameters (p, "osc1Dcw", "osc 1 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    p.push_back (linearParameter ("osc1Level", "osc 1 level", -60.0f, 6.0f, 0.0f));
    p.push_back (linearParameter ("osc1PulseWidth", "osc 1 pw", 0.05f, 0.95f, 0.5f));
    p.push_back (boolParameter ("syncOsc1", "osc 1 sync", false));
    p.push_back (choiceParameter ("osc2Wave", "osc 2 wave", waveChoices, 0));
    p.push_back (linearParameter ("osc2DcwDepth", "osc 2 dcw", 0.0f, 1.0f, 0.0f));
    addEnvelopeParameters (p, "osc2Dcw", "osc 2 dcw", 0.005f, 0.5f, 0.8f, 0.3f);
    p.push_back (linearParameter ("osc2Level", "osc 2 level", -60.0f, 6.0f, -60.0f));
    p.push_back (linearParameter ("osc2Detune", "osc 2 detune", -100.0f, 100.0f, 0.0f));
    p.push_back (linearParameter ("osc2DetuneHz", "osc 2 detune hz", -20.0f, 20.0f, 0.0f));
    p.push_back (choiceParameter ("detuneMode", "detune mode", detuneModeChoices, 0));
    p.push_back (linearParameter ("osc2PhaseOffset", "osc 2 phase", -180.0f, 180.0f, 0.0f));
    p.push_back (linearParameter ("osc2PulseWidth", "osc 2 pw", 0.05f, 0.95f, 0.5f));
    p.push_back (boolParameter ("syncOsc2", "osc 2 sync", false));
    p.push_back (linearParameter ("oscDrift", "drift", 0.0f, 1.0f, 0.0f));
    p.push_back (choiceParameter ("subMode", "sub mode", subModeChoices, 0));
    p.push_back (choiceParameter ("subWave", "sub wave", waveChoices, 0));
    p.push_back (linearParameter ("subDcwDepth", "sub dcw", 0.0f, 1.0f, 0.0f));
    p.push_back (linearParameter ("subLevel", "sub", -120.0f, 0.0f, -90.0f));
    p.push_back (choiceParameter ("subRouting", "sub routing", subRoutingChoices, 0));
    p.push_back (linearParameter ("noiseLevel", "noise level", -90.0f, 0.0f, -90.0f));
    p.push_back (choiceParameter ("noiseColour", "noise colour", noiseColourChoices, 0));
    p.push_back (linearParameter ("noiseRouting", "noise routing", 0.0f, 1.0f, 0.0f));
    p.push_back (choiceParameter ("mode", "mode", mixModeChoices, 0));
    p.push_back (boolParameter ("driveEnabled", "drive enabled", true));
    p.push_back (linearParameter ("drive", "drive", 0.0f, 24.0f, 0.0f));
    p.push_back (linearParameter ("velToDrive", "vel" + arrow + "drive", 0.0f, 1.0f, 0.0f));
    p.push_back (linearParameter ("driveGain", "drive makeup", -12.0f, 24.0f, 0.0f));
    p.push_back (boolParameter ("driveAutoMakeup", "auto makeup", false));
    p.push_back (choiceParameter ("driveMode", "drive mode", driveModeChoices, 0));
    p.push_back (choiceParameter ("drivePosition", "drive position", drivePositionChoices, 0));
    p.push_back (boolParameter ("filterEnabled", "filter enabled", true));
    p.push_back (floatParameter ("filterCutoff", "cutoff", logRange (20.0f, 20000.0f), 20000.0f));
    p.push_back (linearParameter ("filterReso", "resonance", 0.0f, 1.0f, 0.0f));
    p.push_back (linearParameter ("filterEnvAmount", "env amount", -48.0f, 48.0f, 0.0f));
    p.push_back (linearParameter ("velToFilterEnv", "vel" + arrow + "filter", 0.0f, 1.0f, 0.0f));
    p.push_back (choiceParameter ("filterModel", "filter model", filterModelChoices, 0));
    addEnvelopeParameters (p, "filter", "filter", 0.005f, 0.5f, 0.6f, 0.3f);
    addEnvelopeParameters (p, "amp", "amp", 0.005f, 0.1f, 1.0f, 0.2f);
    // Glide starts at 0, so logRange falls back to a skew of 0.4 here.
    p.push_back (floatParameter ("glideTime", "glide", logRange (0.0f, 2.0f), 0.0f));
    p.push_back (boolParameter ("legato", "legato", false));
    p.push_back (choiceParameter ("phaseMode", "phase", phaseModeChoices, 2));
    p.push_back (choiceParameter ("stereoMode", "stereo", stereoModeChoices, 1));
    p.push_back (choiceParameter ("octave", "octave", octaveChoices, 2));
    p.push_back (linearParameter ("outputGain", "output", -60.0f, 6.0f, -6.0f));
    p.push_back (floatParameter ("lfo1Rate", "lfo 1 rate", logRange (0.05f, 20.0f), 1.0f));
    p.push_back (linearParameter ("lfo1Depth", "lfo 1 depth", 0.0f, 1.0f, 0.0f));
    p.push_back (choiceParameter ("lfo1Shape", "lfo 1 shape", lfoShapeChoices, 0));
    p.push_back (choiceParameter ("lfo1Sync", "lfo 1 sync", lfoSyncChoices, 0));
    p.push_back (linearParameter ("lfoSyncBpm", "sync bpm", 40.0f, 240.0f, 120.0f));
    p.push_back (linearParameter ("lfo1Phase", "lfo 1 phase", -180.0f, 180.0f, 0.0f));
    p.push_back (choiceParameter ("lfo1Retrig", "lfo 1 retrig", lfoRetrigChoices, 0));

    // The four slots add 16 entries with ids such as mod2Source and matrix2Curve. Only slot 1 gets
    // non-zero defaults: source item 1, destination item 3 and amount 0.5.
    for (int slot = 1; slot <= 4; ++slot)
    {
        const auto s = juce::String (slot);
        const bool first = slot == 1;
        p.push_back (choiceParameter ("mod" + s + "Source", "mod " + s + " src", modSourceChoices, first ? 1 : 0));
        p.push_back (choiceParameter ("mod" + s + "Dest", "mod " + s + " dst", modDestChoices, first ? 3 : 0));
        p.push_back (linearParameter ("mod" + s + "Amount", "mod " + s + " amt", -1.0f, 1.0f, first ? 0.5f : 0.0f));
        p.push_back (choiceParameter ("matrix" + s + "Curve", "mod " + s + " curve", curveChoices, 0));
    }

    // This is checked only in debug builds; a release build returns a table of any size without
    // complaint.
    jassert ((int) p.size() == numParameters);
    return p;
}
} // namespace

void addEnvelopeParameters (std::vector<ParameterDefinition>& list, const juce::String& idPrefix,
                            const juce::String& namePrefix, float attack, float decay, float sustain, float release)
{
    // Ids and names are formed by appending to the prefixes, so the prefix filter gives
    // filterAttack and "filter attack".
    list.push_back (floatParameter (idPrefix + "Attack", namePrefix + " attack", envelopeTimeRange(), attack));
    list.push_back (floatParameter (idPrefix + "Decay", namePrefix + " decay", envelopeTimeRange(), decay));
    list.push_back (linearParameter (idPrefix + "Sustain", namePrefix + " sustain", 0.0f, 1.0f, sustain));
    list.push_back (floatParameter (idPrefix + "Release", namePrefix + " release", envelopeTimeRange(), release));
}

const std::vector<ParameterDefinition>& parameterDefinitions()
{
    // Built on the first call and kept for the life of the program. C++ guarantees that this
    // static is initialised only once, even when several threads make the first call together.
    static const std::vector<ParameterDefinition> definitions = buildDefinitions();
    return definitions;
}
