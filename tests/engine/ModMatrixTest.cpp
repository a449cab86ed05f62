/*
 * Checks evaluateModMatrix, which turns slots of source, destination, amount and curve, plus an
 * array of source values, into results. The results are per-slot outputs, a sum per destination in
 * that destination's unit, and a multiplicative amp factor. Separate tests check
 * modDestinationScale and applyDecibelModulation. A last test plays a note through SynthEngine
 * with a ParameterTable, to show that the matrix parameters reach the sound.
 */
#include "support/AudioAnalysis.h"
#include "support/ParameterTable.h"
#include "engine/ModMatrix.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
constexpr int lin = 0, expCurve = 1;

struct MatrixCase
{
    const char* name;
    std::initializer_list<ModSlot> slots;
    std::initializer_list<std::pair<int, float>> sources;
    // sum is the value expected at destination; every other destination must be 0.
    int destination;                  // where the sum lands (0: nowhere)
    float sum;
    // Slots without a listed output are expected to give 0.
    float outputs[numModSlots];
    float ampFactor;
};
} // namespace

TEST (ModMatrix, SlotOutputsAndDestinationSums)
{
    // A slot output is source times amount, after the curve, and the sum is that output times the
    // destination's scale. For example, velocity 0.5 with amount 1 into cutoff gives 0.5 * 48 =
    // 24. Amp uses 1 - |amount| + |amount| * source for a positive amount, or the inverse of the
    // source for a negative one. Amount 0.5 at 0.3 gives 0.65, amount -1 gives 0.7, and two such
    // slots multiply to 0.3 * 0.7 = 0.21.
    const MatrixCase cases[] = {
        { "velocity 1 to cutoff", { { modSourceVelocity, modDestCutoff, 1.0f, lin } }, { { modSourceVelocity, 1.0f } },
          modDestCutoff, 48.0f, { 1.0f }, 1.0f },
        { "velocity 0.5 to cutoff", { { modSourceVelocity, modDestCutoff, 1.0f, lin } }, { { modSourceVelocity, 0.5f } },
          modDestCutoff, 24.0f, { 0.5f }, 1.0f },
        { "velocity 0.5 to cutoff, exp", { { modSourceVelocity, modDestCutoff, 1.0f, expCurve } }, { { modSourceVelocity, 0.5f } },
          modDestCutoff, 12.0f, { 0.25f }, 1.0f },
        { "lfo +1 to pitch", { { modSourceLfo1, modDestPitch, 0.25f, lin } }, { { modSourceLfo1, 1.0f } },
          modDestPitch, 12.0f, { 0.25f }, 1.0f },
        { "lfo -1 to pitch", { { modSourceLfo1, modDestPitch, 0.25f, lin } }, { { modSourceLfo1, -1.0f } },
          modDestPitch, -12.0f, { -0.25f }, 1.0f },
        { "exp keeps the sign", { { modSourceLfo1, modDestPitch, 1.0f, expCurve } }, { { modSourceLfo1, -0.5f } },
          modDestPitch, -12.0f, { -0.25f }, 1.0f },
        { "opposite slots cancel", { { modSourceModWheel, modDestOutput, 0.5f, lin }, { modSourceModWheel, modDestOutput, -0.5f, lin } },
          { { modSourceModWheel, 0.8f } }, modDestOutput, 0.0f, { 0.4f, -0.4f }, 1.0f },
        { "slots add up", { { modSourceAftertouch, modDestDrive, 0.5f, lin }, { modSourceKey, modDestDrive, 0.25f, lin } },
          { { modSourceAftertouch, 1.0f }, { modSourceKey, 0.5f } }, modDestDrive, 15.0f, { 0.5f, 0.125f }, 1.0f },
        { "source off", { { modSourceOff, modDestCutoff, 1.0f, lin } }, { { modSourceOff, 1.0f } },
          0, 0.0f, { 0.0f }, 1.0f },
        { "destination off", { { modSourceVelocity, modDestOff, 1.0f, lin } }, { { modSourceVelocity, 1.0f } },
          0, 0.0f, { 0.0f }, 1.0f },
        { "unknown source", { { 12, modDestCutoff, 1.0f, lin } }, { { modSourceVelocity, 1.0f } },
          modDestCutoff, 0.0f, { 0.0f }, 1.0f },
        { "unknown destination publishes only", { { modSourceVelocity, 30, 0.5f, lin } }, { { modSourceVelocity, 1.0f } },
          0, 0.0f, { 0.5f }, 1.0f },
        { "osc1 level -1", { { modSourceAftertouch, modDestOsc1Level, -1.0f, lin } }, { { modSourceAftertouch, 1.0f } },
          modDestOsc1Level, -60.0f, { -1.0f }, 1.0f },
        { "osc1 level -1.5 in two slots", { { modSourceAftertouch, modDestOsc1Level, -1.0f, lin }, { modSourceAftertouch, modDestOsc1Level, -0.5f, lin } },
          { { modSourceAftertouch, 1.0f } }, modDestOsc1Level, -90.0f, { -1.0f, -0.5f }, 1.0f },
        // Amp: a positive amount scales toward the source, a negative one toward its inverse.
        { "amp 1", { { modSourceVelocity, modDestAmp, 1.0f, lin } }, { { modSourceVelocity, 0.3f } }, 0, 0.0f, { 0.3f }, 0.3f },
        { "amp 0.5", { { modSourceVelocity, modDestAmp, 0.5f, lin } }, { { modSourceVelocity, 0.3f } }, 0, 0.0f, { 0.15f }, 0.65f },
        { "amp -1", { { modSourceVelocity, modDestAmp, -1.0f, lin } }, { { modSourceVelocity, 0.3f } }, 0, 0.0f, { -0.3f }, 0.7f },
        { "amp slots multiply", { { modSourceVelocity, modDestAmp, 1.0f, lin }, { modSourceVelocity, modDestAmp, -1.0f, lin } },
          { { modSourceVelocity, 0.3f } }, 0, 0.0f, { 0.3f, -0.3f }, 0.21f },
        { "amp exp", { { modSourceVelocity, modDestAmp, 1.0f, expCurve } }, { { modSourceVelocity, 0.5f } }, 0, 0.0f, { 0.25f }, 0.25f },
        { "slot 4 alone", { {}, {}, {}, { modSourceDcwEnv2, modDestResonance, 1.0f, lin } }, { { modSourceDcwEnv2, 0.6f } },
          modDestResonance, 0.6f, { 0.0f, 0.0f, 0.0f, 0.6f }, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Slots and sources that a case leaves out stay zero-initialised.
        ModSlot slots[numModSlots] {};
        int i = 0;
        for (const auto& s : c.slots)
            slots[i++] = s;
        float sources[numModSources] {};
        for (const auto& [index, value] : c.sources)
            sources[index] = value;

        ModResult result;
        result.sums[modDestNoiseLevel] = 99.0f;   // stale values are cleared
        // The stale amp factor shows that the factor is reset, not multiplied onto the old value.
        result.ampFactor = 5.0f;
        evaluateModMatrix (slots, sources, result);

        for (int d = 0; d < numModDestinations; ++d)
            EXPECT_NEAR (result.sums[d], d == c.destination ? c.sum : 0.0f, 1.0e-5f) << "destination " << d;
        for (int s = 0; s < numModSlots; ++s)
            EXPECT_NEAR (result.slotOutputs[s], c.outputs[s], 1.0e-6f) << "slot " << s;
        EXPECT_NEAR (result.ampFactor, c.ampFactor, 1.0e-6f);
    }
}

// One unit of slot output in each destination's unit; amp is multiplicative instead.
TEST (ModMatrix, EveryDestinationScalesIntoItsUnit)
{
    // The expected scale for each destination index. Index 0 is skipped by the loop below.
    const float scales[numModDestinations] = { 0, 48, 24, 0, 1, 1, 60, 48, 60, 60, 100, 20, 180, 1, 1, 48, 1, 20, 1, 24, 60, 0.45f, 0.45f };

    for (int d = 1; d < numModDestinations; ++d)
    {
        EXPECT_FLOAT_EQ (modDestinationScale (d), scales[d]) << "destination " << d;

        // A negative amount with the mod wheel at 1 makes each sum -0.5 times the scale, which
        // also checks that the sign is carried through.
        const ModSlot slots[numModSlots] = { { modSourceModWheel, d, -0.5f, lin } };
        float sources[numModSources] {};
        sources[modSourceModWheel] = 1.0f;
        ModResult result;
        evaluateModMatrix (slots, sources, result);
        EXPECT_FLOAT_EQ (result.sums[d], -0.5f * scales[d]) << "destination " << d;
    }

    // Indices outside the destinations scale to 0.
    EXPECT_EQ (modDestinationScale (-1), 0.0f);
    EXPECT_EQ (modDestinationScale (numModDestinations), 0.0f);
}

TEST (ModMatrix, DecibelSumsScaleALinearGain)
{
    struct Case { float decibels; float gain; };
    // The expected gain is 0.8 * 10^(dB/20), so -60 dB gives 0.0008 and +24 dB gives about 12.68.
    // A sum of -89.9 dB still sounds, but -90 dB and below mute to exactly 0.
    const Case cases[] = { { 0.0f, 0.8f }, { -60.0f, 0.0008f }, { 24.0f, 0.8f * 15.848932f }, { -89.9f, 0.8f * 3.1988e-5f },
                           { -90.0f, 0.0f }, { -150.0f, 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (applyDecibelModulation (0.8f, c.decibels), c.gain, c.gain * 1.0e-4f + 1.0e-9f) << c.decibels << " dB";
}

// Played through the engine: slot 1 defaults to velocity -> amp at 0.5, so velocity 0 is half
// as loud as the same patch with the slot switched off; the curve id ("matrix1Curve") is read too.
TEST (ModMatrix, VelocityToAmpSetsTheLevelOfANote)
{
    struct Case { const char* name; float amount; float curve; float velocity; float gain; };
    // gain is the level relative to the same patch with slot 1 off. The defaults at velocity 0
    // give 1 - 0.5 = 0.5. Amount 1 with exp at 0.5 gives 0.25. Amount -1 at 0.25 gives 1 - 0.25 =
    // 0.75.
    const Case cases[] = {
        { "defaults, velocity 0", 0.5f, 0.0f, 0.0f, 0.5f },
        { "amount 1, exp, velocity 0.5", 1.0f, 1.0f, 0.5f, 0.25f },
        { "amount -1, velocity 0.25", -1.0f, 0.0f, 0.25f, 0.75f },
    };

    const auto renderLevel = [] (ParameterTable& params, float velocity)
    {
        SynthEngine engine { params };
        engine.prepare (48000.0, 512);
        engine.noteOn (45, velocity, false);
        juce::AudioBuffer<float> out (2, 9600);
        out.clear();
        engine.render (out, 0, out.getNumSamples());
        // The first 2400 samples are left out, and the RMS is taken over the next 7200 samples of
        // the left channel.
        return analysis::rms (out.getReadPointer (0) + 2400, 7200);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ParameterTable params;
        params.set ("mod1Amount", c.amount);
        params.set ("matrix1Curve", c.curve);
        const float level = renderLevel (params, c.velocity);

        // With its source off, slot 1 no longer scales the amp, so the same render gives the
        // unmodulated reference level.
        params.set ("mod1Source", (float) modSourceOff);
        const float reference = renderLevel (params, c.velocity);

        // The reference must be audible, or the ratio would mean nothing.
        ASSERT_GT (reference, 0.01f);
        EXPECT_NEAR (level / reference, c.gain, 0.01f);
    }
}
