#pragma once

#include "FastTrig.h"

#include <algorithm>
#include <array>

// The nine phase-distortion waves, in the order of the wave choice list.
enum WaveIndex
{
    waveSaw = 0,
    waveSquare,
    wavePulse,
    waveSinePulse,
    waveHalfSine,
    waveResSaw,
    waveResTriangle,
    waveResTrapezoid,
    wavePwm,
    numWaves
};

// Every caller uses the same resonance ratio for the resonant waves.
constexpr float kResonanceRatio = 16.0f;

// One sample of wave `wave` at `phase` (0..1) with distortion `dcw` (0 = plain cosine,
// 1 = full). Returns about -1..1; 0 for an index outside 0..8. Pure.
float waveShape (int wave, float phase, float dcw, float resonanceRatio) noexcept;

// What a wave takes from its distortion, worked out once for as long as the distortion
// stays: waveShape (setting, p) equals waveShape (wave, p, dcw, resonanceRatio) exactly.
struct WaveShapeSetting
{
    int wave = 0;
    float a = 0.0f, b = 0.0f;   // per wave: bend ratios, a slope ratio, k or the resonant factor
};

WaveShapeSetting makeWaveShapeSetting (int wave, float dcw, float resonanceRatio) noexcept;

namespace wavedetail
{
inline float frac (float x) noexcept { return x - fasttrig::floorOf (x); }
inline float clampK (float x) noexcept { return std::clamp (x, 0.01f, 0.5f); }
inline float sawPhase (float p, float a, float b) noexcept { return p + std::min (a * (1.0f - p), b * p); }
} // namespace wavedetail

inline float waveShape (const WaveShapeSetting& s, float p) noexcept
{
    using namespace wavedetail;
    const float g = 1.0f - p;

    switch (s.wave)
    {
        case waveSaw:
            return fasttrig::cosTurns (sawPhase (p, s.a, s.b));

        case waveSquare:
        {
            const float q = frac (2.0f * p + 1.0f);
            const float phi = q - std::min (s.a * (1.0f - q), q) + (p >= 0.5f ? 1.0f : 0.0f);
            return fasttrig::cosTurns (0.5f * phi);
        }

        case wavePulse:
            return fasttrig::cosTurns (p - std::min (s.a * g, p));

        case waveSinePulse:
            return fasttrig::cosTurns (2.0f * sawPhase (p, s.a, s.b));

        case waveHalfSine:
        {
            if (p < 0.5f)
                return fasttrig::cosTurns (p);
            return fasttrig::cosTurns (std::min (0.5f + (p - 0.5f) * 0.5f / s.a, 1.0f));
        }

        case waveResSaw:
        case waveResTriangle:
        case waveResTrapezoid:
        {
            const float resonant = frac (s.a * p);

            if (s.wave == waveResSaw)
                return 1.0f - (0.5f - 0.5f * fasttrig::cosTurns (resonant)) * 2.0f * g;

            if (s.wave == waveResTriangle)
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

// Per-wave gains that level every wave at full distortion to the saw's loudness.
// Built once; call it before the audio thread needs it (the engine does so on construction).
const std::array<float, numWaves>& waveNormGains();

// Two-sample polynomial band-limited step residual for a falling unit-height-2 step at
// phase 0 (the saw's wrap): t is the phase 0..1, dt the phase increment.
inline float polyBlep (float t, float dt) noexcept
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
