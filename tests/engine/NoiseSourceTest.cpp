#include "support/AudioAnalysis.h"
#include "engine/NoiseSource.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
std::vector<float> renderNoise (int colour, uint32_t seed, double rate, int count)
{
    NoiseSource noise;
    noise.prepare (rate);
    noise.setSeed (seed);
    noise.setColour (colour);
    std::vector<float> out ((size_t) count);
    for (auto& s : out)
        s = noise.next();
    return out;
}

struct SlopeFit
{
    double slope;          // dB per octave
    double worstResidual;  // largest distance of a band from the fitted line, dB
};

// Least-squares line through the mean power density (dB) of octave bands [f, 2f) for
// f = lowHz, 2 lowHz, ... while 2f <= highHz, against the octave number.
SlopeFit fitOctaveSlope (const std::vector<float>& signal, double rate, double lowHz, double highHz)
{
    const auto power = analysis::powerSpectrum (signal.data(), (int) signal.size());
    const double binHz = rate / (double) ((power.size() - 1) * 2);

    std::vector<double> xs, ys;
    for (double f = lowHz; 2.0 * f <= highHz; f *= 2.0)
    {
        double sum = 0.0;
        int bins = 0;
        for (auto b = (size_t) std::ceil (f / binHz); (double) b * binHz < 2.0 * f; ++b, ++bins)
            sum += power[b];
        xs.push_back (std::log2 (f));
        ys.push_back (10.0 * std::log10 (sum / bins));
    }

    const double n = (double) xs.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        sx += xs[i];
        sy += ys[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * ys[i];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;

    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); ++i)
        worst = std::max (worst, std::abs (ys[i] - (offset + slope * xs[i])));
    return { slope, worst };
}

uint32_t xorshift (uint32_t s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
} // namespace

// White is flat, pink falls 3 dB and brown 6 dB per octave (above its 16 Hz corner), each
// on a straight line: no band strays from it.
TEST (NoiseSource, ColoursHaveTheirSpectralSlopes)
{
    struct Case { const char* name; int colour; double lowHz, highHz, slope; };
    const Case cases[] = {
        { "white", NoiseSource::white, 25.0, 12800.0, 0.0 },
        { "pink", NoiseSource::pink, 25.0, 12800.0, -3.0 },
        { "brown", NoiseSource::brown, 100.0, 6400.0, -6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto signal = renderNoise (c.colour, 0xa1b2c3d4u, 48000.0, 1 << 19);
        ASSERT_TRUE (analysis::allFinite (signal.data(), (int) signal.size()));
        EXPECT_GT (analysis::rms (signal.data(), (int) signal.size()), 0.01f);

        const auto fit = fitOctaveSlope (signal, 48000.0, c.lowHz, c.highHz);
        EXPECT_NEAR (fit.slope, c.slope, 0.3);
        EXPECT_LT (fit.worstResidual, 0.6);
    }
}

TEST (NoiseSource, FirstWhiteValueIsTheScaledXorshiftOfTheSeed)
{
    for (const uint32_t seed : { 0xa1b2c3d4u, 0xd4c3b2a1u })
    {
        const auto first = renderNoise (NoiseSource::white, seed, 48000.0, 2);
        const uint32_t s1 = xorshift (seed);
        EXPECT_EQ (first[0], (float) ((double) (int32_t) s1 / 2147483648.0));
        EXPECT_EQ (first[1], (float) ((double) (int32_t) xorshift (s1) / 2147483648.0));
    }

    // The engine's left and right seeds give different channels.
    EXPECT_NE (renderNoise (NoiseSource::white, 0xa1b2c3d4u, 48000.0, 1)[0],
               renderNoise (NoiseSource::white, 0xd4c3b2a1u, 48000.0, 1)[0]);
}

TEST (NoiseSource, SeedZeroIsSilentInEveryColour)
{
    for (const int colour : { NoiseSource::white, NoiseSource::pink, NoiseSource::brown })
    {
        const auto signal = renderNoise (colour, 0u, 48000.0, 4096);
        EXPECT_EQ (analysis::peak (signal.data(), (int) signal.size()), 0.0f) << "colour " << colour;
    }

    // An unknown colour is silent too.
    const auto unknown = renderNoise (7, 0xa1b2c3d4u, 48000.0, 256);
    EXPECT_EQ (analysis::peak (unknown.data(), (int) unknown.size()), 0.0f);
}

// At extreme rates the brown filter runs into its limits (coefficient 1 at a very low rate,
// an almost pure random walk at a very high one); the output still never leaves -1..1.
TEST (NoiseSource, BrownNeverLeavesTheUnitRange)
{
    for (const double rate : { 1.0, 48000.0, 1.0e8 })
    {
        SCOPED_TRACE (rate);
        const auto signal = renderNoise (NoiseSource::brown, 0xa1b2c3d4u, rate, 200000);
        const auto [lo, hi] = std::minmax_element (signal.begin(), signal.end());
        EXPECT_GE (*lo, -1.0f);
        EXPECT_LE (*hi, 1.0f);

        if (rate != 48000.0)
        {
            EXPECT_EQ (std::max (-*lo, *hi), 1.0f) << "the limit is reached at this rate";
        }
    }
}
