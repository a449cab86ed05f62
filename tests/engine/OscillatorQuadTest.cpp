#include "engine/OscillatorQuad.h"
#include "engine/PdOscillator.h"
#include "engine/WaveShape.h"

#include <gtest/gtest.h>

#include <cmath>

// The engine's oscillators run as the lanes of an OscillatorQuad; PdOscillator is the plain
// form. Each lane must give, sample for sample and bit for bit, what a PdOscillator with the
// same settings gives when the four run one after the other with the engine's sync partners,
// through pitch sweeps (up to where the DCW limit closes, and below zero), drift, hard sync,
// envelope release, a phase reset, and a right lane taking the left's state. While only the
// left lanes run, the right ones stand still: where they are not brought up to date
// afterwards, they go on from where they stopped.
namespace
{
struct Case
{
    const char* name;
    int wave1, wave2;
    bool sync1, sync2;
    float drift;
    bool audible1, audible2;
    bool rightTakesLeftAfterLinked;
};

struct Pair
{
    OscillatorQuad quad;
    PdOscillator plain[4];

    Pair (const Case& c)
    {
        const juce::int64 seeds[4] = { 0xa1a1a1a1, 0xa2a2a2a2, 0xb1b1b1b1, 0xb2b2b2b2 };
        quad.prepare (96000.0);
        for (int lane = 0; lane < 4; ++lane)
        {
            auto& p = plain[lane];
            p.prepare (96000.0);
            p.setDriftSeed (seeds[lane]);
            quad.setDriftSeed (lane, seeds[lane]);
            p.setSyncPartner (&plain[lane ^ 2]);

            const int wave = lane < 2 ? c.wave1 : c.wave2;
            p.setWave (wave, waveNormGains()[(size_t) wave]);
            p.setSyncEnabled (lane < 2 ? c.sync1 : c.sync2);
            p.getDcwEnvelope().setParameters ({ 0.01f, 0.03f, 0.6f, 0.02f });
            quad.getDcwEnvelope (lane).setParameters ({ 0.01f, 0.03f, 0.6f, 0.02f });
            p.getDcwEnvelope().noteOn();
            quad.getDcwEnvelope (lane).noteOn();
        }
        quad.setWave (0, c.wave1, waveNormGains()[(size_t) c.wave1]);
        quad.setWave (1, c.wave2, waveNormGains()[(size_t) c.wave2]);
        quad.setSyncEnabled (0, c.sync1);
        quad.setSyncEnabled (1, c.sync2);
    }

    // Per-sample settings, as the engine sets them.
    void set (int i, const Case& c)
    {
        const float t = (float) i / 6000.0f;
        const float f = 40.0f * std::exp2 (8.0f * t);                 // to about 10 kHz
        const float frequencies[4] = { f, f, f * 1.0113f + 2.0f, i > 5000 && i < 5200 ? -300.0f : f / 1.0113f - 2.0f };
        for (int lane = 0; lane < 4; ++lane)
        {
            const float depth = lane < 2 ? 0.5f + 0.5f * std::sin (0.003f * (float) i) : 1.0f - 0.3f * t;
            const float width = 0.5f + 0.4f * std::sin (0.002f * (float) (i + 300 * lane));
            plain[lane].setFrequency (frequencies[lane]);
            plain[lane].setDcwDepth (depth);
            plain[lane].setDriftAmount (c.drift);
            plain[lane].setPulseWidth (width);
            quad.setFrequency (lane, frequencies[lane]);
            quad.setDcwDepth (lane, depth);
            quad.setDriftAmount (lane, c.drift);
            quad.setPulseWidth (lane, width);
        }
    }
};
} // namespace

TEST (OscillatorQuad, EveryLaneIsItsPdOscillatorBitForBit)
{
    const Case cases[] = {
        { "saw pair", waveSaw, waveSaw, false, false, 0.0f, true, true, true },
        { "pwm and square, drift, 2 synced to 1", wavePwm, waveSquare, false, true, 1.0f, true, true, true },
        { "1 synced to 2, resonant and pulse", waveResSaw, wavePulse, true, false, 0.3f, true, true, true },
        { "both synced, sinepulse and halfsine, 2 silent", waveSinePulse, waveHalfSine, true, true, 0.0f, true, false, true },
        { "restriangle and restrapezoid, drift, 1 silent", waveResTriangle, waveResTrapezoid, false, true, 0.7f, false, true, true },
        { "pwm pair synced", wavePwm, wavePwm, false, true, 0.0f, true, true, true },
        { "right lanes left standing, drift, both synced", waveSaw, wavePwm, true, true, 0.5f, true, true, false },
        { "right lanes left standing, resonant pair", waveResSaw, waveResTriangle, false, false, 0.0f, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Pair pair (c);
        double energy = 0.0;

        for (int i = 0; i < 6000; ++i)
        {
            pair.set (i, c);

            if (i == 3000)
            {
                for (int lane = 0; lane < 4; ++lane)
                {
                    pair.plain[lane].getDcwEnvelope().noteOff();
                    pair.quad.getDcwEnvelope (lane).noteOff();
                }
            }

            if (i == 4000)
            {
                for (int lane = 0; lane < 4; ++lane)
                {
                    pair.plain[lane].setPhase (lane < 2 ? 0.0f : -0.25f);
                    pair.quad.setPhase (lane, lane < 2 ? 0.0f : -0.25f);
                }
            }

            float expected[4];
            const bool audible[4] = { c.audible1, c.audible1, c.audible2, c.audible2 };
            float actual[4] {};

            if (i >= 2000 && i < 2500)
            {
                // Linked channels: only the left lanes run; then the right ones take their state.
                expected[0] = pair.plain[0].nextSample (audible[0]);
                expected[2] = pair.plain[2].nextSample (audible[2]);
                pair.quad.nextLeftSamples (c.audible1, c.audible2, actual[0], actual[2]);
                ASSERT_EQ (actual[0], expected[0]) << "sample " << i;
                ASSERT_EQ (actual[2], expected[2]) << "sample " << i;

                if (i == 2499 && c.rightTakesLeftAfterLinked)
                {
                    pair.plain[1].copyStateFrom (pair.plain[0]);
                    pair.plain[3].copyStateFrom (pair.plain[2]);
                    pair.quad.copyLane (0, 1);
                    pair.quad.copyLane (2, 3);
                }
                continue;
            }

            for (int lane = 0; lane < 4; ++lane)
                expected[lane] = pair.plain[lane].nextSample (audible[lane]);
            pair.quad.nextSamples (c.audible1, c.audible2, actual);

            for (int lane = 0; lane < 4; ++lane)
            {
                ASSERT_EQ (actual[lane], expected[lane]) << "sample " << i << ", lane " << lane;
                energy += (double) expected[lane] * expected[lane];
            }
        }

        EXPECT_GT (energy, 100.0);   // sound, not silence
    }
}
