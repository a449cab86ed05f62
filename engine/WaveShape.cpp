#include "WaveShape.h"
#include "FastTrig.h"

#include <algorithm>
#include <cmath>

namespace
{
inline float frac (float x) noexcept { return x - std::floor (x); }
inline float clampK (float x) noexcept { return std::clamp (x, 0.01f, 0.5f); }

// Phase bend shared by the saw and the sinepulse: the first half of the cycle is
// squeezed into k, the rest stretched over 1 - k.
inline float sawPhase (float p, float k) noexcept
{
    return p + std::min ((0.5f - k) / (1.0f - k) * (1.0f - p), (0.5f - k) / k * p);
}
} // namespace

float waveShape (int wave, float p, float dcw, float resonanceRatio) noexcept
{
    const float d = std::clamp (dcw, 0.0f, 1.0f);
    const float g = 1.0f - p;

    switch (wave)
    {
        case waveSaw:
            return fasttrig::cosTurns (sawPhase (p, clampK (0.5f - 0.5f * d)));

        case waveSquare:
        {
            const float e = std::min (std::sqrt (std::sqrt (d)), 0.999f);
            const float q = frac (2.0f * p + 1.0f);
            const float phi = q - std::min (e / (1.0f - e) * (1.0f - q), q) + (p >= 0.5f ? 1.0f : 0.0f);
            return fasttrig::cosTurns (0.5f * phi);
        }

        case wavePulse:
        {
            const float t = std::clamp (d, 0.0f, 0.99f);
            return fasttrig::cosTurns (p - std::min (t / (1.0f - t) * g, p));
        }

        case waveSinePulse:
            return fasttrig::cosTurns (2.0f * sawPhase (p, clampK (0.5f - 0.49f * d)));

        case waveHalfSine:
        {
            if (p < 0.5f)
                return fasttrig::cosTurns (p);
            const float k = clampK (0.5f - 0.5f * d);
            return fasttrig::cosTurns (std::min (0.5f + (p - 0.5f) * 0.5f / k, 1.0f));
        }

        case waveResSaw:
        case waveResTriangle:
        case waveResTrapezoid:
        {
            const float h = std::max ((resonanceRatio - 1.0f) * d + 1.0f, 1.0f) * p;
            const float resonant = frac (h);

            if (wave == waveResSaw)
                return 1.0f - (0.5f - 0.5f * fasttrig::cosTurns (resonant)) * 2.0f * g;

            if (wave == waveResTriangle)
            {
                const float window = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
                return window * (0.5f * fasttrig::cosTurns (resonant) + 0.5f) * 2.0f - 1.0f;
            }

            return fasttrig::sinTurns (resonant) * std::min (2.0f * g, 1.0f);
        }

        case wavePwm:
            return p < 0.5f ? 1.0f : -1.0f;

        default:
            return 0.0f;
    }
}

const std::array<float, numWaves>& waveNormGains()
{
    static const std::array<float, numWaves> gains = []
    {
        constexpr int points = 4096;

        const auto rmsOf = [] (int wave)
        {
            double sum = 0.0;
            for (int i = 0; i < points; ++i)
            {
                const double s = waveShape (wave, (float) i / (float) points, 1.0f, kResonanceRatio);
                sum += s * s;
            }
            return std::sqrt (sum / points);
        };

        const double reference = rmsOf (waveSaw);
        std::array<float, numWaves> result {};

        for (int w = 0; w < numWaves; ++w)
        {
            const double s = rmsOf (w);
            result[(size_t) w] = s > 1.0e-6 ? (float) (reference / s) : 1.0f;
        }

        return result;
    }();

    return gains;
}

float polyBlep (float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;

    if (t < dt)
    {
        const float u = t / dt;
        return u + u - u * u - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const float u = (t - 1.0f) / dt;
        return u * u + u + u + 1.0f;
    }

    return 0.0f;
}
