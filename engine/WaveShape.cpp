/*
 * Turns a wave index and distortion amount into phase-distortion waveform samples.
 * makeWaveShapeSetting folds the distortion into the per-wave factors a and b once, and the
 * header's inline waveShape then evaluates the wave from them at each phase. waveNormGains
 * measures every wave at full distortion once and returns gains that level it to the saw.
 */
#include "WaveShape.h"
#include "FastTrig.h"

#include <algorithm>
#include <cmath>

WaveShapeSetting makeWaveShapeSetting (int wave, float dcw, float resonanceRatio) noexcept
{
    const float d = std::clamp (dcw, 0.0f, 1.0f);
    WaveShapeSetting s;
    s.wave = wave;

    // The saw's and the sinepulse's phase bend squeeze the first half of the cycle into k and
    // stretch the rest over 1 - k.
    const auto bend = [&s] (float k)
    {
        // At d = 0, k = 0.5 gives a = b = 0, which is a plain cosine; the saw at d = 1 clamps k to
        // 0.01, giving a ≈ 0.495 and b = 49.
        s.a = (0.5f - k) / (1.0f - k);
        s.b = (0.5f - k) / k;
    };

    switch (wave)
    {
        case waveSaw:       bend (wavedetail::clampK (0.5f - 0.5f * d)); break;
        case waveSinePulse: bend (wavedetail::clampK (0.5f - 0.49f * d)); break;

        case waveSquare:
        {
            // Capping at 0.999 keeps a finite (at most 999); the pulse cap of 0.99 likewise keeps
            // its a at most 99.
            const float e = std::min (std::sqrt (std::sqrt (d)), 0.999f);
            s.a = e / (1.0f - e);
            break;
        }

        case wavePulse:
        {
            const float t = std::clamp (d, 0.0f, 0.99f);
            s.a = t / (1.0f - t);
            break;
        }

        case waveHalfSine:  s.a = wavedetail::clampK (0.5f - 0.5f * d); break;

        case waveResSaw:
        case waveResTriangle:
        case waveResTrapezoid:
            // The factor rises from 1 at d = 0 to resonanceRatio at d = 1.
            s.a = std::max ((resonanceRatio - 1.0f) * d + 1.0f, 1.0f);
            break;

        default:
            break;
    }

    return s;
}

float waveShape (int wave, float p, float dcw, float resonanceRatio) noexcept
{
    return waveShape (makeWaveShapeSetting (wave, dcw, resonanceRatio), p);
}

const std::array<float, numWaves>& waveNormGains()
{
    // A function-local static, so the table is built once, on the first call.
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
            // A near-silent wave gets gain 1 instead of a huge ratio; the saw itself gets exactly
            // 1.
            result[(size_t) w] = s > 1.0e-6 ? (float) (reference / s) : 1.0f;
        }

        return result;
    }();

    return gains;
}
