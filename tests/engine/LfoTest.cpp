/*
 * Checks the Lfo against fixed values, measured frequencies and sample-and-hold rules, always at
 * 48 kHz. makeLfo prepares an LFO and then calls update with the free rate, the normalised sync
 * rate, the phase offset in degrees, the shape and the sync flag, in that order. run reads each
 * value before advancing, and restartPhase puts the LFO at a chosen phase in turns. Frequencies
 * are measured from zero crossings of the rendered output.
 */
#include "support/AudioAnalysis.h"
#include "engine/Lfo.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// The sync rate stays at 0.5 and sync is off, so only freeRate sets the speed.
Lfo makeLfo (int shape, float freeRate = 1.0f, float phaseDegrees = 0.0f)
{
    Lfo lfo;
    lfo.prepare (rate);
    lfo.update (freeRate, 0.5f, phaseDegrees, shape, false);
    return lfo;
}

std::vector<float> run (Lfo& lfo, int count)
{
    std::vector<float> out ((size_t) count);
    for (auto& v : out)
    {
        // Reading before advancing makes out[0] the value at the starting phase.
        v = lfo.currentValue();
        lfo.advance();
    }
    return out;
}
} // namespace

TEST (Lfo, ShapeValuesAtPhaseAndOffset)
{
    // The offset in degrees is added to the phase. For example, sine with a 90 degree offset at
    // phase 0 reads as phase 0.25 and gives 1. Square is +1 for the first half turn and -1 for the
    // second.
    struct Case { int shape; float offsetDegrees; float phase; float value; };
    const Case cases[] = {
        { Lfo::sine, 0.0f, 0.0f, 0.0f },       { Lfo::sine, 0.0f, 0.25f, 1.0f },     { Lfo::sine, 0.0f, 0.75f, -1.0f },
        { Lfo::sine, 90.0f, 0.0f, 1.0f },      { Lfo::sine, -90.0f, 0.0f, -1.0f },   { Lfo::sine, 180.0f, 0.25f, -1.0f },
        { Lfo::triangle, 0.0f, 0.0f, -1.0f },  { Lfo::triangle, 0.0f, 0.25f, 0.0f }, { Lfo::triangle, 0.0f, 0.5f, 1.0f },
        { Lfo::triangle, 0.0f, 0.75f, 0.0f },  { Lfo::triangle, 90.0f, 0.25f, 1.0f },
        { Lfo::square, 0.0f, 0.0f, 1.0f },     { Lfo::square, 0.0f, 0.49f, 1.0f },   { Lfo::square, 0.0f, 0.5f, -1.0f },
        { Lfo::square, 0.0f, 0.99f, -1.0f },   { Lfo::square, 180.0f, 0.1f, -1.0f },
    };

    for (const auto& c : cases)
    {
        auto lfo = makeLfo (c.shape, 1.0f, c.offsetDegrees);
        lfo.restartPhase (c.phase + 3.0f);   // whole turns are dropped
        EXPECT_NEAR (lfo.currentValue(), c.value, 1.0e-5f)
            << "shape " << c.shape << ", offset " << c.offsetDegrees << ", phase " << c.phase;
    }
}

TEST (Lfo, FreeRateOfOneHertzGivesOneCyclePerSecond)
{
    auto lfo = makeLfo (Lfo::sine, 1.0f);
    // Four seconds at 1 Hz give four whole cycles to measure, and the peak must reach 1.
    const auto out = run (lfo, 4 * (int) rate);
    EXPECT_NEAR (analysis::zeroCrossingFrequency (out.data(), (int) out.size(), rate), 1.0, 0.005);
    EXPECT_NEAR (analysis::peak (out.data(), (int) out.size()), 1.0f, 1.0e-4f);
}

TEST (Lfo, FreeRateIsClamped)
{
    struct Case { float asked; float hz; };
    // Asking for -19 Hz or 0 Hz gives the 0.001 Hz floor, 500 Hz gives the 200 Hz ceiling, and 7.5
    // Hz passes through unchanged.
    const Case cases[] = { { 1.0f - 20.0f, 0.001f }, { 0.0f, 0.001f }, { 500.0f, 200.0f }, { 7.5f, 7.5f } };

    for (const auto& c : cases)
    {
        auto lfo = makeLfo (Lfo::sine, c.asked);
        // Multiplying the per-sample phase increment by the rate gives the frequency in Hz.
        EXPECT_NEAR (lfo.getIncrement() * rate, c.hz, c.hz * 1.0e-5) << c.asked << " Hz";
    }
}

TEST (Lfo, SyncDivisionsFromTheNormalisedRate)
{
    const char* const labels[] = { "1/1", "1/2", "1/3", "1/4", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32" };
    const float beats[] = { 4.0f, 2.0f, 4.0f / 3.0f, 1.0f, 2.0f / 3.0f, 0.5f, 1.0f / 3.0f, 0.25f, 1.0f / 6.0f, 0.125f };

    // The ten divisions are spread evenly over 0..1, so division i sits at normalised i/9, and the
    // table must agree with syncDivisionBeats.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_STREQ (lfoSyncDivisions[i].label, labels[i]);
        EXPECT_FLOAT_EQ (lfoSyncDivisions[i].beats, beats[i]) << labels[i];
        EXPECT_FLOAT_EQ (syncDivisionBeats ((float) i / 9.0f), beats[i]) << labels[i];
    }

    struct Case { float normalised; float beats; };
    // Each normalised value is scaled by 9 and rounded. For example, 0.04 gives 0.36 and so row 0,
    // while 0.07 gives 0.63 and so row 1.
    const Case cases[] = {
        { 0.0f, 4.0f },  { 1.0f, 0.125f }, { 0.5f, 0.5f },      // 4.5 rounds away from zero, to "1/8"
        { 0.04f, 4.0f }, { 0.07f, 2.0f },                       // the outer rows cover half a step each
        { -3.0f, 4.0f }, { 7.0f, 0.125f },                      // clamped
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (syncDivisionBeats (c.normalised), c.beats) << c.normalised;
}

// Synced, one cycle lasts one division at the tempo; the free rate is ignored. A tempo of
// 0 counts as 120 BPM.
TEST (Lfo, SyncedRateFollowsTempoAndDivision)
{
    struct Case { const char* division; float normalised; float bpm; double hz; };
    // The expected rate is bpm / 60 / beats. At 120 BPM, 1/8 gives 2 / 0.5 = 4 Hz and 1/32 gives 2
    // / 0.125 = 16 Hz. At 90 BPM, 1/4 gives 1.5 Hz.
    const Case cases[] = {
        { "1/8", 5.0f / 9.0f, 120.0f, 4.0 },
        { "1/4", 3.0f / 9.0f, 120.0f, 2.0 },
        { "1/4", 3.0f / 9.0f, 90.0f, 1.5 },
        { "1/32", 1.0f, 120.0f, 16.0 },
        { "1/8", 0.5f, 0.0f, 4.0 },
    };

    for (const auto& c : cases)
    {
        Lfo lfo;
        lfo.prepare (rate);
        // The free rate of 7 Hz would change the result if it were used.
        lfo.update (7.0f, c.normalised, 0.0f, Lfo::sine, true);
        lfo.setTempo (c.bpm);

        const auto out = run (lfo, 3 * (int) rate);
        EXPECT_NEAR (analysis::zeroCrossingFrequency (out.data(), (int) out.size(), rate), c.hz, 0.005 * c.hz)
            << c.division << " at " << c.bpm << " BPM";
    }
}

// Sample-and-hold changes value exactly when the unshifted phase wraps (the offset does
// not move the change), and holds in between.
TEST (Lfo, SampleAndHoldChangesOnlyWhenThePhaseWraps)
{
    auto lfo = makeLfo (Lfo::sampleAndHold, 200.0f, 180.0f);   // 240 samples a cycle
    // Starting at 0.3 turns, the first wrap comes after 168 samples and the next ones every 240
    // samples. That puts the eighth wrap at sample 1848 and the ninth beyond 2000.
    lfo.restartPhase (0.3f);

    int wraps = 0;
    float previous = lfo.currentValue();
    for (int i = 0; i < 2000; ++i)
    {
        const float before = lfo.getPhase();
        lfo.advance();
        // A wrap shows up as the phase getting smaller.
        const bool wrapped = lfo.getPhase() < before;
        const float value = lfo.currentValue();

        ASSERT_GE (value, -1.0f);
        ASSERT_LE (value, 1.0f);
        // The value must change on a wrap and must not change on any other sample.
        ASSERT_EQ (value != previous, wrapped) << "sample " << i;
        wraps += wrapped ? 1 : 0;
        previous = value;
    }
    EXPECT_EQ (wraps, 8);
}

TEST (Lfo, SwitchingToSampleAndHoldDrawsAtOnce)
{
    auto lfo = makeLfo (Lfo::sine);
    lfo.restartPhase (0.0f);
    ASSERT_EQ (lfo.currentValue(), 0.0f);

    // Switching from sine to sample-and-hold draws a value at once, without waiting for a wrap.
    lfo.update (1.0f, 0.5f, 0.0f, Lfo::sampleAndHold, false);
    const float first = lfo.currentValue();
    EXPECT_NE (first, 0.0f);

    lfo.update (1.0f, 0.5f, 0.0f, Lfo::sampleAndHold, false);   // no change, no draw
    EXPECT_EQ (lfo.currentValue(), first);

    lfo.update (1.0f, 0.5f, 0.0f, Lfo::square, false);
    lfo.update (1.0f, 0.5f, 0.0f, Lfo::sampleAndHold, false);
    const float second = lfo.currentValue();
    EXPECT_NE (second, first);

    lfo.update (1.0f, 0.5f, 0.0f, Lfo::triangle, false);
    lfo.update (1.0f, 0.5f, 0.0f, 9, false);   // out of range: sample-and-hold, drawn as well
    EXPECT_EQ (lfo.getShape(), Lfo::sampleAndHold);
    EXPECT_NE (lfo.currentValue(), second);

    // A restart draws anew for sample-and-hold.
    const float beforeRestart = lfo.currentValue();
    lfo.restartPhase (0.0f);
    EXPECT_NE (lfo.currentValue(), beforeRestart);
}
