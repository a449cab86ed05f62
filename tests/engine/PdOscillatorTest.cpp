/*
 * Checks PdOscillator at a 96 kHz rate through shared helpers: setUp prepares an oscillator whose
 * DCW envelope jumps straight to a fixed level, render pulls samples one by one, and renderSynced
 * ticks a master before its slave. The spectral helpers judge the output against an expected
 * fundamental, either as the share of power off its harmonics or as one harmonic's size against
 * the fundamental. Several tests build a naive render inline with the same pitch and shape and
 * require the oscillator's output to carry much less inharmonic power than it does.
 */
#include "support/AudioAnalysis.h"
#include "engine/PdOscillator.h"
#include "engine/WaveShape.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 96000.0;   // the oversampled rate at a 48 kHz host rate

// An oscillator playing `wave` at `hz` with its DCW envelope held at full level.
void setUp (PdOscillator& osc, int wave, float hz, float dcwDepth = 1.0f, float gain = -1.0f)
{
    osc.prepare (rate);
    // A negative gain picks the wave's table gain; any gain of zero or more is used as given, so
    // the pulse-width test's 1.0 leaves the levels unscaled.
    osc.setWave (wave, gain >= 0.0f ? gain : waveNormGains()[(size_t) wave]);
    osc.setFrequency (hz);
    osc.setDcwDepth (dcwDepth);
    // The third value is the level the envelope holds: the DCW test below sets 0.5 and, at depth
    // 0.8, reads a DCW of 0.4.
    osc.getDcwEnvelope().setParameters ({ 0.0f, 0.0f, 1.0f, 0.0f });
    osc.getDcwEnvelope().noteOn();
}

std::vector<float> render (PdOscillator& osc, int count)
{
    std::vector<float> out ((size_t) count);
    for (auto& s : out)
        s = osc.nextSample();
    return out;
}

// Renders a slave synced to a master, ticking the master first as the engine does.
std::vector<float> renderSynced (PdOscillator& master, PdOscillator& slave, int count)
{
    // This replaces any partner the slave had, so one master can be reused only by calling this
    // again.
    slave.setSyncPartner (&master);
    slave.setSyncEnabled (true);
    std::vector<float> out ((size_t) count);
    for (auto& s : out)
    {
        // The master goes first in each sample, so the slave sees a wrap in the same sample it
        // happens, with the engine's timing.
        master.nextSample();
        s = slave.nextSample();
    }
    return out;
}

// Share of the signal's power lying more than `guardBins` FFT bins away from every
// harmonic of f0: aliasing, or anything not periodic at f0.
double inharmonicShare (const std::vector<float>& x, double f0, int guardBins = 4)
{
    const auto power = analysis::powerSpectrum (x.data(), (int) x.size());
    // The spectrum has N/2 + 1 bins, so (size - 1) * 2 gives N back: 65536 samples make 32769 bins
    // of 96000 / 65536, about 1.465 Hz each.
    const double binHz = rate / (double) ((power.size() - 1) * 2);
    double total = 0.0, away = 0.0;

    for (size_t b = 0; b < power.size(); ++b)
    {
        const double hz = (double) b * binHz;
        // This is the distance to the nearest harmonic, in bins. With f0 = 100.7, a bin at 300 Hz
        // rounds to harmonic 3 at 302.1 Hz, 2.1 Hz or about 1.4 bins away, so it counts as
        // harmonic. The DC bin rounds to harmonic 0 and always counts as harmonic.
        const double distance = std::abs (hz - std::round (hz / f0) * f0) / binHz;
        total += power[b];
        if (distance > guardBins)
            away += power[b];
    }

    // A signal with no power at all scores 0, the same as a perfectly harmonic one.
    return total > 0.0 ? away / total : 0.0;
}

float harmonicRatio (const std::vector<float>& x, double f0, int harmonic)
{
    const int n = (int) x.size();
    return analysis::toneMagnitude (x.data(), n, rate, f0 * harmonic) / analysis::toneMagnitude (x.data(), n, rate, f0);
}

// The result is positive when a is above b: 1010 Hz against 1000 Hz is about 17.2 cents.
double cents (double a, double b) { return 1200.0 * std::log2 (a / b); }
} // namespace

TEST (PdOscillator, OutputIsTheWaveOneSampleLateAtItsPitch)
{
    PdOscillator osc;
    setUp (osc, waveSaw, 440.0f, 0.5f);
    const auto out = render (osc, 48000);

    // The output lags by one sample: the first sample is 0, and the second is the wave at phase 0.
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_FLOAT_EQ (out[1], waveShape (waveSaw, 0.0f, 0.5f, kResonanceRatio));
    EXPECT_FLOAT_EQ (osc.getCurrentDcw(), 0.5f);
    EXPECT_NEAR (analysis::zeroCrossingFrequency (out.data(), 48000, rate), 440.0, 0.05);
    // The first 1000 samples are skipped, so only the steady wave is measured.
    EXPECT_NEAR (analysis::rms (out.data() + 1000, 40000), std::sqrt (0.5f), 0.02f);
}

TEST (PdOscillator, DcwFollowsItsEnvelopeTimesDepth)
{
    PdOscillator osc;
    setUp (osc, waveSaw, 110.0f, 0.8f);
    // Resetting leaves the envelope idle, so the first render has a DCW of 0 even though the depth
    // is 0.8.
    osc.getDcwEnvelope().reset();

    // An idle envelope leaves a pure cosine.
    const auto plain = render (osc, 9600);
    EXPECT_EQ (osc.getCurrentDcw(), 0.0f);
    EXPECT_LT (harmonicRatio (plain, 110.0, 2), 1.0e-3f);

    osc.getDcwEnvelope().setParameters ({ 0.0f, 0.0f, 0.5f, 0.0f });
    osc.getDcwEnvelope().noteOn();
    const auto bent = render (osc, 9600);
    // The level of 0.5 times the depth of 0.8 gives 0.4.
    EXPECT_FLOAT_EQ (osc.getCurrentDcw(), 0.4f);
    EXPECT_GT (harmonicRatio (bent, 110.0, 2), 0.1f);
}

// From 1/60 of the oversampled rate up the distortion is gone whatever its depth;
// below it the wave keeps its harmonics.
TEST (PdOscillator, HighNotesPlayAPureCosine)
{
    struct Case { int wave; float hz; bool pure; };
    // 1600 Hz is 96000 / 60, the lowest pitch that must be pure; 800 Hz sits below it and must
    // keep its harmonics.
    const Case cases[] = {
        { waveSaw, 1600.0f, true }, { waveSquare, 1600.0f, true }, { wavePulse, 1600.0f, true },
        { waveHalfSine, 1600.0f, true }, { waveSinePulse, 1600.0f, true },
        { waveSaw, 2750.0f, true }, { waveSquare, 3100.0f, true }, { waveSinePulse, 2200.0f, true },
        { waveSaw, 800.0f, false }, { waveSquare, 800.0f, false },
    };

    for (const auto& c : cases)
    {
        PdOscillator osc;
        setUp (osc, c.wave, c.hz);
        const auto out = render (osc, 8192);

        // The sinepulse's undistorted cosine sits an octave up.
        const double f0 = c.wave == waveSinePulse ? 2.0 * c.hz : c.hz;
        float strongest = 0.0f;
        // Harmonics 2 to 7, each measured against the fundamental; the largest of them decides.
        for (int h = 2; h <= 7; ++h)
            strongest = std::max (strongest, harmonicRatio (out, f0, h));

        if (c.pure)
        {
            EXPECT_EQ (osc.getCurrentDcw(), 0.0f) << "wave " << c.wave << " at " << c.hz;
            EXPECT_LT (strongest, 1.0e-3f) << "wave " << c.wave << " at " << c.hz;
        }
        else
        {
            EXPECT_GT (strongest, 0.05f) << "wave " << c.wave << " at " << c.hz;
        }
    }
}

TEST (PdOscillator, DriftDetunesLeftAndRightApart)
{
    // The render is 3 s at 96 kHz; the window is a quarter second, which gives 12 windows.
    constexpr int length = 288000;   // 3 s
    constexpr int window = 24000;
    const auto play = [] (float drift, juce::int64 seed)
    {
        PdOscillator osc;
        setUp (osc, waveSaw, 1000.0f, 0.0f);
        osc.setDriftSeed (seed);
        osc.setDriftAmount (drift);
        return render (osc, length);
    };

    // With no drift, the seed must make no difference at all, sample for sample.
    EXPECT_EQ (play (0.0f, 0xa1a1a1a1), play (0.0f, 0xa2a2a2a2));

    // The engine's seeds for the left and right instances of both oscillators.
    for (const auto& [leftSeed, rightSeed] : { std::pair<juce::int64, juce::int64> { 0xa1a1a1a1, 0xa2a2a2a2 },
                                              { 0xb1b1b1b1, 0xb2b2b2b2 } })
    {
        const auto left = play (1.0f, leftSeed);
        const auto right = play (1.0f, rightSeed);
        ASSERT_TRUE (analysis::allFinite (left.data(), length));

        // Pitch in quarter-second windows.
        double widest = 0.0;
        for (int start = 0; start + window <= length; start += window)
        {
            const double leftHz = analysis::zeroCrossingFrequency (left.data() + start, window, rate);
            const double rightHz = analysis::zeroCrossingFrequency (right.data() + start, window, rate);
            // Drift may pull each instance no more than about 15 cents off the set pitch in any
            // window.
            EXPECT_LT (std::abs (cents (leftHz, 1000.0)), 15.5);
            EXPECT_LT (std::abs (cents (rightHz, 1000.0)), 15.5);
            widest = std::max (widest, std::abs (cents (leftHz, rightHz)));
        }

        // Some window must show the left and right instances more than 2 cents apart, so their
        // drifts differ.
        EXPECT_GT (widest, 2.0);
    }
}

TEST (PdOscillator, NegativeFrequencyRunsBackwardWithoutWrapping)
{
    for (int w = 0; w < numWaves; ++w)
    {
        const float gain = waveNormGains()[(size_t) w];
        PdOscillator backward, follower, reference;
        // A negative frequency runs the phase backward. The follower is synced to it and must
        // match an unsynced twin, which shows that backward motion never counts as a wrap.
        setUp (backward, w, -523.0f);
        backward.setPulseWidth (0.3f);
        setUp (follower, waveSaw, 151.0f);
        setUp (reference, waveSaw, 151.0f);
        follower.setSyncPartner (&backward);
        follower.setSyncEnabled (true);

        // The pwm wave carries a DC term of 1 - 2 x pulse width on top of its +-1.
        const float bound = gain * (w == wavePwm ? 1.4f : 1.0f) + 1.0e-5f;

        for (int i = 0; i < 20000; ++i)
        {
            const float x = backward.nextSample();
            ASSERT_TRUE (std::isfinite (x)) << "wave " << w << " sample " << i;
            ASSERT_LE (std::abs (x), bound) << "wave " << w << " sample " << i;
            ASSERT_GE (backward.getPhase(), 0.0f);
            ASSERT_LT (backward.getPhase(), 1.0f);
            ASSERT_FALSE (backward.hasWrapped());
            ASSERT_EQ (follower.nextSample(), reference.nextSample()) << "follower was reset at sample " << i;
        }
    }

    // It still sounds at the frequency's magnitude.
    PdOscillator osc;
    setUp (osc, waveSaw, -523.0f, 0.0f);
    const auto out = render (osc, 19200);
    // The search runs from 100 to 2000 Hz, so it must find the magnitude, 523 Hz.
    EXPECT_NEAR (analysis::dominantFrequency (out.data(), 19200, rate, 100.0, 2000.0), 523.0, 1.0);
}

TEST (PdOscillator, HardSyncedSawFollowsTheMasterWithinItsRange)
{
    PdOscillator master, slave;
    setUp (master, waveSaw, 100.7f);
    setUp (slave, waveSaw, 237.0f);
    const auto out = renderSynced (master, slave, 65536);

    ASSERT_TRUE (analysis::allFinite (out.data(), 65536));
    EXPECT_LE (analysis::peak (out.data(), 65536), 1.0f + 1.0e-5f);
    // Below 0.1 % inharmonic power means the slave repeats at the master's period.
    EXPECT_LT (inharmonicShare (out, 100.7), 1.0e-3);
    EXPECT_GT (analysis::toneMagnitude (out.data(), 65536, rate, 100.7), 0.05f);

    // Unsynced, the same slave is not harmonic to the master.
    PdOscillator freeRunning;
    setUp (freeRunning, waveSaw, 237.0f);
    // The same slave, unsynced, must put most of its power away from the master's harmonics.
    EXPECT_GT (inharmonicShare (render (freeRunning, 65536), 100.7), 0.5);
}

TEST (PdOscillator, HardSyncStepsAreBandLimited)
{
    for (const float slaveHz : { 3210.0f, 4321.0f })
    {
        constexpr int length = 65536;
        const float masterHz = 101.7f;

        PdOscillator master, slave;
        setUp (master, waveSaw, masterHz);
        setUp (slave, waveSaw, slaveHz);
        const auto corrected = renderSynced (master, slave, length);
        // The DCW is read after the render so the naive version uses the same distortion.
        const float dcw = slave.getCurrentDcw();
        const float gain = waveNormGains()[waveSaw];

        // The same sync with a naive restart: the slave's phase jumps to where it would
        // be after the master's wrap, and the wave is read there without correction.
        std::vector<float> naive ((size_t) length);
        double masterPhase = 0.0, slavePhase = 0.0;
        const double masterStep = masterHz / rate, slaveStep = slaveHz / rate;
        for (auto& s : naive)
        {
            s = gain * waveShape (waveSaw, (float) slavePhase, dcw, kResonanceRatio);
            masterPhase += masterStep;
            slavePhase += slaveStep;
            slavePhase -= std::floor (slavePhase);
            if (masterPhase >= 1.0)
            {
                masterPhase -= 1.0;
                // After the master wraps, the slave restarts at the time since the wrap times its
                // own step. For example, 0.47 samples since the wrap at 3210 Hz gives 0.47 * 3210
                // / 96000, about 0.0157.
                slavePhase = masterPhase / masterStep * slaveStep;
            }
        }

        const double correctedShare = inharmonicShare (corrected, masterHz);
        const double naiveShare = inharmonicShare (naive, masterHz);

        EXPECT_LE (analysis::peak (corrected.data(), length), gain + 1.0e-5f);
        // The corrected sync must carry at most a quarter of the naive version's inharmonic power.
        EXPECT_LT (correctedShare, naiveShare * 0.25) << slaveHz;
    }
}

TEST (PdOscillator, PulseWidthWaveHoldsItsLevelsBetweenEdges)
{
    PdOscillator osc;
    // A gain of 1.0 leaves the levels raw.
    setUp (osc, wavePwm, 100.0f, 1.0f, 1.0f);
    osc.setPulseWidth (0.25f);

    const float increment = 100.0f / (float) rate;
    const auto nearEdge = [increment] (float p)
    {
        // This skips samples within two phase steps of a wrap or of the 0.25 edge, where
        // band-limiting changes the value.
        return p < 2.0f * increment || p > 1.0f - 2.0f * increment || std::abs (p - 0.25f) < 2.0f * increment;
    };

    float previousPhase = osc.getPhase();
    osc.nextSample();
    int high = 0, low = 0;

    for (int i = 0; i < 4000; ++i)
    {
        const float phase = osc.getPhase();
        // Because of the one-sample lag, this value belongs to the phase read before the previous
        // call.
        const float value = osc.nextSample();   // the value of the previous phase

        if (! nearEdge (previousPhase))
        {
            const bool isHigh = previousPhase < 0.25f;
            // A width of 0.25 gives a DC term of 1 - 2 * 0.25 = 0.5, so the levels are 1 - 0.5 =
            // 0.5 and -1 - 0.5 = -1.5.
            EXPECT_FLOAT_EQ (value, isHigh ? 0.5f : -1.5f) << "phase " << previousPhase;
            ++(isHigh ? high : low);
        }
        previousPhase = phase;
    }

    // 4000 samples at 100 Hz is about 4.2 periods of 960 samples. That is roughly 1000 high and
    // 3000 low samples, less those near edges.
    EXPECT_GT (high, 800);
    EXPECT_GT (low, 2500);
}

TEST (PdOscillator, PulseWidthWaveIsBandLimited)
{
    constexpr int length = 65536;
    for (const float width : { 0.5f, 0.3f })
    {
        const float hz = 3217.0f;
        PdOscillator osc;
        setUp (osc, wavePwm, hz);
        osc.setPulseWidth (width);
        const auto blep = render (osc, length);

        std::vector<float> naive ((size_t) length);
        double phase = 0.0;
        for (auto& s : naive)
        {
            // The naive pulse subtracts the same DC term, so only the edges differ from the
            // oscillator's output.
            s = (phase < width ? 1.0f : -1.0f) - (1.0f - 2.0f * width);
            phase += hz / rate;
            phase -= std::floor (phase);
        }

        const double blepShare = inharmonicShare (blep, hz);
        const double naiveShare = inharmonicShare (naive, hz);
        // The band-limited pulse must carry under a tenth of the naive pulse's inharmonic power.
        EXPECT_LT (blepShare, naiveShare * 0.1) << "width " << width;
    }
}
