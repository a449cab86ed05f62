/*
 * Checks that evaluating only the slots found by findActiveModSlots, into one ModResult kept
 * across all samples, matches a fresh full evaluateModMatrix byte for byte. Each case feeds 200
 * samples of synthetic source values into both paths and compares sums and slot outputs with
 * memcmp and ampFactor with equality. Finally only the "none" case may produce no output.
 */
#include "engine/ModMatrix.h"

#include <gtest/gtest.h>

#include <cstring>

// The engine evaluates only the active slots, into one result it keeps for a whole chunk:
// sample after sample, that must equal a full evaluation bit for bit.
TEST (ActiveModSlots, GiveWhatTheFullEvaluationGivesSampleAfterSample)
{
    struct Case
    {
        const char* name;
        ModSlot slots[numModSlots];
    };

    const Case cases[] = {
        { "none", { {}, {}, {}, {} } },
        { "lfo to cutoff and pitch", { { modSourceLfo1, modDestCutoff, 0.3f, 0 }, {}, { modSourceLfo1, modDestPitch, -0.01f, 0 }, {} } },
        { "two slots on one destination, exp curve",
          { { modSourceModWheel, modDestCutoff, 0.5f, 1 }, { modSourceLfo1, modDestCutoff, -0.25f, 0 }, {}, {} } },
        { "amp, both signs", { { modSourceLfo1, modDestAmp, 0.7f, 0 }, { modSourceDcwEnv1, modDestAmp, -0.4f, 1 }, {}, {} } },
        { "inactive and out of range",
          { { modSourceOff, modDestCutoff, 1.0f, 0 }, { modSourceLfo1, modDestOff, 1.0f, 0 }, { modSourceLfo1, 99, 0.5f, 0 }, { 42, modDestDrive, 0.5f, 0 } } },
        { "all four", { { modSourceVelocity, modDestOsc1Level, 1.0f, 0 }, { modSourceKey, modDestOsc2Pw, -1.0f, 1 },
                        { modSourceAftertouch, modDestNoiseLevel, 0.2f, 0 }, { modSourceDcwEnv2, modDestOsc2Detune, 0.9f, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto active = findActiveModSlots (c.slots);
        // kept is never reset between samples, so a value left behind by a skipped slot would show
        // up as a mismatch.
        ModResult kept;
        bool anyOutput = false;

        for (int i = 0; i < 200; ++i)
        {
            float sources[numModSources] {};
            // Index 0 stays 0; LFO1 swings between -1 and 1, and every other source stays within 0
            // to 1 (0.5 sin + 0.5).
            for (int s = 1; s < numModSources; ++s)
                sources[s] = std::sin (0.1f * (float) (i * s)) * (s == modSourceLfo1 ? 1.0f : 0.5f) + (s == modSourceLfo1 ? 0.0f : 0.5f);

            ModResult full;
            evaluateModMatrix (c.slots, sources, full);
            evaluateActiveModSlots (active, sources, kept);

            // memcmp compares bits, so even +0 against -0 fails here.
            ASSERT_EQ (std::memcmp (full.sums, kept.sums, sizeof (full.sums)), 0) << "sample " << i;
            ASSERT_EQ (std::memcmp (full.slotOutputs, kept.slotOutputs, sizeof (full.slotOutputs)), 0) << "sample " << i;
            ASSERT_EQ (full.ampFactor, kept.ampFactor) << "sample " << i;
            anyOutput |= full.ampFactor != 1.0f;
            for (const float output : full.slotOutputs)
                anyOutput |= output != 0.0f;
        }

        // Stops the test passing trivially with both paths giving nothing.
        EXPECT_EQ (anyOutput, std::strcmp (c.name, "none") != 0);
    }
}
