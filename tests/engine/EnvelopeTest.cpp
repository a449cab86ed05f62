#include "engine/Envelope.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// At 1024 Hz, times of n/1024 s are n samples and every rate below is exact in binary.
constexpr double exactRate = 1024.0;
constexpr float samples (int n) { return (float) n / 1024.0f; }

Envelope makeEnvelope (double rate, Envelope::Parameters p)
{
    Envelope e;
    e.setSampleRate (rate);
    e.setParameters (p);
    return e;
}

void run (Envelope& e, int count)
{
    for (int i = 0; i < count; ++i)
        e.getNextSample();
}
} // namespace

// Attack rises to 1, decay falls to the sustain level, release falls to 0, each over its
// own time; a zero time skips its segment.
TEST (Envelope, SegmentsTakeTheirTimes)
{
    struct Case { int attack, decay; float sustain; int release; };
    const Case cases[] = {
        { 8, 16, 0.5f, 8 },
        { 0, 16, 0.5f, 8 },     // decay starts at 1
        { 0, 0, 0.25f, 4 },     // straight to sustain
        { 8, 0, 0.25f, 4 },     // peak, then straight to sustain
        { 8, 16, 1.0f, 16 },
        { 8, 16, 0.5f, 0 },     // no release: silent at once
        { 8, 16, 0.0f, 8 },     // decays to 0 and stays active until released
    };

    for (const auto& c : cases)
    {
        const std::string name = "attack " + std::to_string (c.attack) + " decay " + std::to_string (c.decay)
                               + " sustain " + std::to_string (c.sustain) + " release " + std::to_string (c.release);
        auto e = makeEnvelope (exactRate, { samples (c.attack), samples (c.decay), c.sustain, samples (c.release) });
        EXPECT_FALSE (e.isActive());
        EXPECT_EQ (e.getNextSample(), 0.0f);

        e.noteOn();
        for (int n = 1; n <= 40; ++n)
        {
            float expected = c.sustain;
            if (n <= c.attack)
                expected = (float) n / (float) c.attack;
            else if (n - c.attack <= c.decay)
                expected = 1.0f - (float) (n - c.attack) * (1.0f - c.sustain) / (float) c.decay;

            ASSERT_NEAR (e.getNextSample(), expected, 1.0e-6f) << name << " at sample " << n;
            ASSERT_TRUE (e.isActive()) << name;
        }

        e.noteOff();
        for (int m = 1; m <= c.release; ++m)
        {
            const float expected = c.sustain * (1.0f - (float) m / (float) c.release);
            ASSERT_NEAR (e.getNextSample(), expected, 1.0e-6f) << name << " at release sample " << m;
        }

        EXPECT_FALSE (e.isActive()) << name;
        EXPECT_EQ (e.getNextSample(), 0.0f) << name;

        e.noteOff();   // releasing an idle envelope does nothing
        EXPECT_FALSE (e.isActive()) << name;
    }
}

TEST (Envelope, RetriggerContinuesFromTheCurrentLevel)
{
    const auto releasedToAQuarter = [] (int attack, int decay)
    {
        // Sustain 0.5, released over 16 samples: a quarter after 8.
        auto e = makeEnvelope (exactRate, { samples (attack), samples (decay), 0.5f, samples (16) });
        e.noteOn();
        run (e, 40);
        e.noteOff();
        run (e, 8);
        EXPECT_FLOAT_EQ (e.getCurrentValue(), 0.25f);
        e.noteOn();
        return e;
    };

    // The attack climbs from where the release had got to.
    auto e = releasedToAQuarter (8, 16);
    for (int n = 1; n <= 6; ++n)
        EXPECT_FLOAT_EQ (e.getNextSample(), 0.25f + 0.125f * (float) n);
    EXPECT_FLOAT_EQ (e.getNextSample(), 1.0f - 1.0f / 32.0f);

    // Without an attack the level jumps to 1 and decays; without decay either, to the sustain.
    e = releasedToAQuarter (0, 16);
    EXPECT_FLOAT_EQ (e.getNextSample(), 1.0f - 1.0f / 32.0f);
    e = releasedToAQuarter (0, 0);
    EXPECT_FLOAT_EQ (e.getNextSample(), 0.5f);

    // A new note in the middle of the attack carries on from there.
    e = makeEnvelope (exactRate, { samples (8), samples (16), 0.5f, samples (16) });
    e.noteOn();
    run (e, 4);
    e.noteOn();
    EXPECT_FLOAT_EQ (e.getNextSample(), 0.625f);
}

// The engine re-applies the parameters every 64 samples. A release must still fall in a
// straight line from the level it started at, over the release time it started with.
TEST (Envelope, ReleaseKeepsItsSlopeWhenParametersAreReapplied)
{
    constexpr double rate = 48000.0;
    constexpr int chunk = 64;

    struct Case
    {
        const char* name;
        Envelope::Parameters playing;
        int heldSamples;
        Envelope::Parameters reapplied;
    };

    const Envelope::Parameters pluck { 0.0f, 0.5f, 0.0f, 0.2f };
    const Envelope::Parameters pad { 0.05f, 0.1f, 0.6f, 0.2f };
    const Case cases[] = {
        { "pluck released while decaying", pluck, 4800, pluck },
        { "pluck, shorter release set", pluck, 4800, { 0.0f, 0.5f, 0.0f, 0.02f } },
        { "pluck, longer release set", pluck, 4800, { 0.0f, 0.5f, 0.0f, 2.0f } },
        { "sustained note, sustain set to 0", pad, 20000, { 0.05f, 0.1f, 0.0f, 0.2f } },
        { "sustained note, sustain raised", pad, 20000, { 0.05f, 0.1f, 0.9f, 0.05f } },
        { "released in the attack, attack removed", pad, 700, { 0.0f, 0.0f, 0.6f, 0.2f } },
    };

    for (const auto& c : cases)
    {
        auto e = makeEnvelope (rate, c.playing);
        e.noteOn();
        run (e, c.heldSamples);
        const float start = e.getCurrentValue();
        ASSERT_GT (start, 0.1f) << c.name;

        e.noteOff();
        const double slope = start / (c.playing.release * rate);
        const int expectedLength = (int) std::lround (c.playing.release * rate);

        int length = 0;
        float previous = start, largestDrop = 0.0f;
        while (e.isActive() && length < 10 * expectedLength)
        {
            if (length % chunk == 0)
                e.setParameters (c.reapplied);

            const float v = e.getNextSample();
            ++length;
            largestDrop = std::max (largestDrop, previous - v);
            ASSERT_LE (v, previous) << c.name << " rose at release sample " << length;
            if (e.isActive())
            {
                ASSERT_NEAR (v, start - slope * length, 1.0e-3) << c.name << " at release sample " << length;
            }
            previous = v;
        }

        EXPECT_NEAR (length, expectedLength, 2) << c.name;
        EXPECT_LE (largestDrop, slope * 1.01) << c.name;
        EXPECT_EQ (e.getNextSample(), 0.0f) << c.name;
    }
}
