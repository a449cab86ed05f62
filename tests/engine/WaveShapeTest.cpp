#include "engine/WaveShape.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>

namespace
{
constexpr double twoPi = 6.283185307179586;
const float rootHalf = std::sqrt (0.5f);

struct ShapeCase
{
    int wave;
    float phase, dcw;
    double expected;
};

std::string describe (const ShapeCase& c)
{
    return "wave " + std::to_string (c.wave) + ", phase " + std::to_string (c.phase) + ", dcw " + std::to_string (c.dcw);
}

std::vector<ShapeCase> shapeCases()
{
    std::vector<ShapeCase> cases {
        // Half distortion at a quarter cycle.
        { waveSaw, 0.25f, 0.5f, -1.0 },
        { waveHalfSine, 0.25f, 0.5f, 0.0 },
        { waveResTrapezoid, 0.25f, 0.5f, std::sqrt (0.5) },

        // Full distortion: the saw reaches its trough after 1% of the cycle; the resonant
        // waves run their inner cosine 16 times per cycle inside their window.
        { waveSaw, 0.01f, 1.0f, -1.0 },
        { waveResSaw, 0.25f, 1.0f, 1.0 },
        { waveResTriangle, 0.25f, 1.0f, 0.0 },
        { waveResSaw, 0.25f, 0.0f, 0.25 },    // window applies without distortion too

        // The pwm wave ignores the distortion.
        { wavePwm, 0.3f, 0.0f, 1.0 },
        { wavePwm, 0.7f, 1.0f, -1.0 },

        // Indices outside the list are silent.
        { numWaves, 0.3f, 0.5f, 0.0 },
        { -1, 0.3f, 0.5f, 0.0 },
    };

    // Without distortion the bent waves are plain cosines; the sinepulse runs at twice the rate.
    for (const float p : { 0.0f, 0.1f, 0.3f, 0.45f, 0.6f, 0.85f, 0.99f })
    {
        for (const int w : { waveSaw, waveSquare, wavePulse, waveHalfSine })
            cases.push_back ({ w, p, 0.0f, std::cos (twoPi * p) });

        cases.push_back ({ waveSinePulse, p, 0.0f, std::cos (2.0 * twoPi * p) });
    }

    return cases;
}
} // namespace

TEST (WaveShape, ValuesAtKnownPoints)
{
    for (const auto& c : shapeCases())
        EXPECT_NEAR (waveShape (c.wave, c.phase, c.dcw, kResonanceRatio), c.expected, 1.0e-5) << describe (c);
}

TEST (WaveShape, EveryWaveStaysInRangeAndFiniteAtAnyDistortion)
{
    for (int w = 0; w < numWaves; ++w)
        for (const float d : { -1.0f, 0.0f, 0.37f, 1.0f, 5.0f })
            for (int i = 0; i < 1000; ++i)
            {
                const float v = waveShape (w, (float) i / 1000.0f, d, kResonanceRatio);
                ASSERT_TRUE (std::isfinite (v)) << w << " " << d << " " << i;
                ASSERT_LE (std::abs (v), 1.0f + 1.0e-5f) << w << " " << d << " " << i;
            }
}

TEST (WaveShape, NormalisationGainsLevelEveryWaveToTheSaw)
{
    const auto& gains = waveNormGains();

    EXPECT_FLOAT_EQ (gains[waveSaw], 1.0f);
    EXPECT_NEAR (gains[waveSinePulse], 1.0f, 1.0e-4f);
    EXPECT_NEAR (gains[wavePwm], rootHalf, 1.0e-5f);
    EXPECT_GT (gains[waveSquare], rootHalf + 1.0e-4f);
    EXPECT_LT (gains[waveSquare], 0.8f);
    EXPECT_GT (gains[wavePulse], rootHalf + 1.0e-4f);
    EXPECT_LT (gains[wavePulse], 0.8f);
    EXPECT_GT (gains[waveResTrapezoid], 1.2f);

    // What the gains are for: at full distortion every wave is as loud as the saw.
    for (int w = 0; w < numWaves; ++w)
    {
        double sum = 0.0;
        constexpr int points = 10007;
        for (int i = 0; i < points; ++i)
        {
            const double v = gains[(size_t) w] * waveShape (w, (float) i / points, 1.0f, kResonanceRatio);
            sum += v * v;
        }
        EXPECT_NEAR (std::sqrt (sum / points), std::sqrt (0.5), 2.0e-3) << "wave " << w;
    }
}

TEST (WaveShape, PolyBlepIsATwoSampleResidualOfAUnitStep)
{
    const float dt = 0.01f;

    // Half the step of height 2 on each side of the discontinuity, fading to nothing one
    // increment away, and nothing for a non-positive increment.
    EXPECT_FLOAT_EQ (polyBlep (0.0f, dt), -1.0f);
    EXPECT_NEAR (polyBlep (1.0f - 1.0e-6f, dt), 1.0f, 1.0e-3f);
    EXPECT_NEAR (polyBlep (0.5f * dt, dt), -0.25f, 1.0e-6f);
    EXPECT_NEAR (polyBlep (1.0f - 0.5f * dt, dt), 0.25f, 1.0e-4f);
    EXPECT_EQ (polyBlep (dt * 1.001f, dt), 0.0f);
    EXPECT_EQ (polyBlep (0.5f, dt), 0.0f);
    EXPECT_EQ (polyBlep (1.0f - dt * 1.001f, dt), 0.0f);
    EXPECT_EQ (polyBlep (0.0f, 0.0f), 0.0f);
    EXPECT_EQ (polyBlep (0.0f, -dt), 0.0f);
}
