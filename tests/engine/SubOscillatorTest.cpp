#include "support/AudioAnalysis.h"
#include "support/ParameterTable.h"
#include "engine/SubOscillator.h"
#include "engine/SynthEngine.h"
#include "engine/WaveShape.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace
{
constexpr double twoPi = 6.283185307179586;

struct SubShapeCase
{
    const char* name;
    int mode;
    float gain;
    std::function<double (double)> expected;   // value at a phase 0..1
};
} // namespace

// After a phase reset "pd" with the saw at DCW 0 is a cosine (starts at +1, scaled by the
// wave's gain), while "sine" is a sine that starts at 0.
TEST (SubOscillator, ModesFollowTheirWaveFromAPhaseReset)
{
    const SubShapeCase cases[] = {
        { "pd saw, dcw 0", SubOscillator::pd, 1.0f, [] (double p) { return std::cos (twoPi * p); } },
        { "pd saw, dcw 0, gain 0.5", SubOscillator::pd, 0.5f, [] (double p) { return 0.5 * std::cos (twoPi * p); } },
        { "sine", SubOscillator::sine, 0.5f, [] (double p) { return std::sin (twoPi * p); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SubOscillator sub;
        sub.prepare (96000.0);
        sub.mode = c.mode;
        sub.wave = waveSaw;
        sub.dcw = 0.0f;
        sub.gain = c.gain;
        sub.increment = 0.01f;

        EXPECT_NEAR (sub.tick(), c.expected (0.0), 1.0e-6);
        for (int i = 1; i < 250; ++i)
            ASSERT_NEAR (sub.tick(), c.expected (std::fmod (i * 0.01, 1.0)), 2.0e-3) << "tick " << i;
        EXPECT_GE (sub.phase, 0.0f);
        EXPECT_LT (sub.phase, 1.0f);
    }
}

// Played through the engine with both oscillators silent, the sub sounds one octave below the note.
TEST (SubOscillator, SoundsOneOctaveBelowOscillatorOne)
{
    for (const float mode : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (mode == 0.0f ? "sine" : "pd");
        ParameterTable params;
        params.set ("osc1Level", -120.0f);
        params.set ("osc2Level", -120.0f);
        params.set ("subLevel", 0.0f);
        params.set ("subMode", mode);

        SynthEngine engine { params };
        engine.prepare (48000.0, 512);
        engine.noteOn (57, 1.0f, false);   // A3, 220 Hz

        juce::AudioBuffer<float> out (2, 24000);
        out.clear();
        engine.render (out, 0, out.getNumSamples());

        const float* left = out.getReadPointer (0) + 4800;
        ASSERT_TRUE (analysis::allFinite (left, 19200));
        EXPECT_GT (analysis::rms (left, 19200), 0.05f);
        EXPECT_NEAR (analysis::dominantFrequency (left, 19200, 48000.0, 40.0, 1000.0), 110.0, 0.5);
    }
}

// The engine takes the sub's two oversampled steps with tickTwice: it must give what two
// ticks give, in both modes and every wave, through a change of distortion and a wrap.
TEST (SubOscillator, TickTwiceGivesWhatTwoTicksGive)
{
    for (int mode : { (int) SubOscillator::sine, (int) SubOscillator::pd })
        for (int wave = 0; wave < numWaves; ++wave)
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ", wave " << wave);
            SubOscillator twice, once;
            for (auto* sub : { &twice, &once })
            {
                sub->prepare (96000.0);
                sub->mode = mode;
                sub->wave = wave;
                sub->gain = 0.8f;
                sub->increment = 0.0123f;
            }

            float largest = 0.0f;
            for (int n = 0; n < 400; ++n)
            {
                const float dcw = n < 200 ? 0.3f : 0.01f * (float) (n - 200);
                twice.dcw = once.dcw = std::min (dcw, 1.0f);

                float values[2];
                twice.tickTwice (values);
                const float first = once.tick(), second = once.tick();
                ASSERT_EQ (values[0], first) << "pair " << n;
                ASSERT_EQ (values[1], second) << "pair " << n;
                ASSERT_EQ (twice.phase, once.phase) << "pair " << n;
                largest = std::max (largest, std::abs (first));
            }

            EXPECT_GT (largest, 0.5f);
        }
}

// In "pd" mode a change of wave alone, the distortion unchanged, is heard from the next tick:
// the sub must give what a sub that had the new wave all along gives at the same phases.
TEST (SubOscillator, AChangeOfWaveAloneTakesEffectAtOnce)
{
    struct Change { int from, to; };
    const Change changes[] = { { waveSaw, waveSquare }, { waveResTrapezoid, waveHalfSine }, { waveSaw, wavePwm } };

    for (const bool inPairs : { false, true })
        for (const auto& change : changes)
        {
            SCOPED_TRACE (testing::Message() << (inPairs ? "tickTwice" : "tick") << ", wave " << change.from << " to " << change.to);
            SubOscillator switched, reference;
            for (auto* sub : { &switched, &reference })
            {
                sub->prepare (96000.0);
                sub->mode = SubOscillator::pd;
                sub->dcw = 0.6f;
                sub->increment = 0.0123f;
                sub->gain = 0.8f;
            }
            switched.wave = change.from;
            reference.wave = change.to;

            const auto next = [inPairs] (SubOscillator& sub, float (&out)[2])
            {
                if (inPairs)
                    sub.tickTwice (out);
                else
                    out[0] = sub.tick(), out[1] = sub.tick();
            };

            float before[2], after[2], expected[2];
            float largestChange = 0.0f;
            for (int pair = 0; pair < 100; ++pair)
            {
                if (pair == 50)
                    switched.wave = change.to;
                next (switched, pair < 50 ? before : after);
                next (reference, expected);

                if (pair < 50)
                {
                    largestChange = std::max ({ largestChange, std::abs (before[0] - expected[0]), std::abs (before[1] - expected[1]) });
                    continue;
                }
                ASSERT_EQ (after[0], expected[0]) << "pair " << pair;
                ASSERT_EQ (after[1], expected[1]) << "pair " << pair;
            }

            EXPECT_GT (largestChange, 0.2f) << "the two waves sound alike";
        }
}

// Through the engine: a sub wave changed while a note sounds, its DCW held, sounds as the new
// wave played from the note's start.
TEST (SubOscillator, AWaveChangeInTheEngineSoundsAsTheNewWave)
{
    const auto render = [] (float firstWave, float laterWave)
    {
        // Oscillator 1 silent, the sub loud; the filter stays open and the drive at 0 dB.
        ParameterTable params;
        params.set ("osc1Level", -120.0f);
        params.set ("subLevel", 0.0f);
        params.set ("subMode", 1.0f);   // pd
        params.set ("subDcwDepth", 0.6f);
        params.set ("subWave", firstWave);

        SynthEngine engine { params };
        engine.prepare (48000.0, 512);
        engine.noteOn (45, 1.0f, false);

        juce::AudioBuffer<float> out (2, 24576);
        out.clear();
        for (int start = 0; start < out.getNumSamples(); start += 512)
        {
            if (start == 4608)
                params.set ("subWave", laterWave);
            engine.render (out, start, 512);
        }
        return std::vector<float> (out.getReadPointer (0) + 14400, out.getReadPointer (0) + 24576);
    };

    const auto switched = render (waveSaw, waveSquare);
    const auto squareThroughout = render (waveSquare, waveSquare);
    const auto sawThroughout = render (waveSaw, waveSaw);

    const auto rmsDifference = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        std::vector<float> d (a.size());
        for (size_t i = 0; i < a.size(); ++i)
            d[i] = a[i] - b[i];
        return analysis::rms (d.data(), (int) d.size());
    };

    const float level = analysis::rms (squareThroughout.data(), (int) squareThroughout.size());
    ASSERT_GT (level, 0.05f);
    ASSERT_GT (rmsDifference (sawThroughout, squareThroughout), 0.3f * level) << "the two waves sound alike";
    EXPECT_LT (rmsDifference (switched, squareThroughout), 0.01f * level);
}
