#pragma once

#include "FastTrig.h"
#include "SimdConstant.h"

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

// Always inlined: every oscillator calls it at every oversampled step.
__attribute__ ((always_inline)) inline float waveShape (const WaveShapeSetting& s, float p) noexcept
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

// makeWaveShapeSetting for four lanes of one wave, each with its own distortion: lane for
// lane exactly the a and b the scalar form gives.
inline void makeWaveShapeSettings (int wave, __m128 dcw, float resonanceRatio, __m128& a, __m128& b) noexcept
{
    // std::clamp (v, lo, hi) is v < lo ? lo : (hi < v ? hi : v).
    const auto clampOf = [] (__m128 v, __m128 lo, __m128 hi) { return _mm_min_ps (hi, _mm_max_ps (lo, v)); };
    const __m128 d = clampOf (dcw, QUARVEX_SPLAT_PS (0.0f), QUARVEX_SPLAT_PS (1.0f));
    const auto bend = [&] (__m128 bendK)
    {
        const __m128 rest = _mm_sub_ps (QUARVEX_SPLAT_PS (0.5f), bendK);
        a = _mm_div_ps (rest, _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), bendK));
        b = _mm_div_ps (rest, bendK);
    };

    a = b = _mm_setzero_ps();

    switch (wave)
    {
        case waveSaw:       bend (clampOf (_mm_sub_ps (QUARVEX_SPLAT_PS (0.5f), _mm_mul_ps (QUARVEX_SPLAT_PS (0.5f), d)), QUARVEX_SPLAT_PS (0.01f), QUARVEX_SPLAT_PS (0.5f))); break;
        case waveSinePulse: bend (clampOf (_mm_sub_ps (QUARVEX_SPLAT_PS (0.5f), _mm_mul_ps (QUARVEX_SPLAT_PS (0.49f), d)), QUARVEX_SPLAT_PS (0.01f), QUARVEX_SPLAT_PS (0.5f))); break;

        case waveSquare:
        {
            // std::min (root, 0.999f) is 0.999f < root ? 0.999f : root.
            const __m128 e = _mm_min_ps (QUARVEX_SPLAT_PS (0.999f), _mm_sqrt_ps (_mm_sqrt_ps (d)));
            a = _mm_div_ps (e, _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), e));
            break;
        }

        case wavePulse:
        {
            const __m128 t = clampOf (d, QUARVEX_SPLAT_PS (0.0f), QUARVEX_SPLAT_PS (0.99f));
            a = _mm_div_ps (t, _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), t));
            break;
        }

        case waveHalfSine:
            a = clampOf (_mm_sub_ps (QUARVEX_SPLAT_PS (0.5f), _mm_mul_ps (QUARVEX_SPLAT_PS (0.5f), d)), QUARVEX_SPLAT_PS (0.01f), QUARVEX_SPLAT_PS (0.5f));
            break;

        case waveResSaw:
        case waveResTriangle:
        case waveResTrapezoid:
            // std::max (x, 1.0f) is x < 1 ? 1 : x.
            a = _mm_max_ps (QUARVEX_SPLAT_PS (1.0f), _mm_add_ps (_mm_mul_ps (_mm_set1_ps (resonanceRatio - 1.0f), d), QUARVEX_SPLAT_PS (1.0f)));
            break;

        default:
            break;
    }
}

// waveShape for four lanes of one wave, each lane with the a and b of its own setting:
// lane for lane exactly what waveShape (setting, p) gives.
__attribute__ ((always_inline)) inline __m128 waveShape (int wave, __m128 a, __m128 b, __m128 p) noexcept
{
    using fasttrig::cosTurns;
    const auto select = [] (__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps (_mm_and_ps (mask, yes), _mm_andnot_ps (mask, no)); };
    const auto frac = [] (__m128 x) { return _mm_sub_ps (x, fasttrig::floorOf (x)); };
    // std::min (x, y) is y < x ? y : x.
    const auto minOf = [] (__m128 x, __m128 y) { return _mm_min_ps (y, x); };
    const auto sawPhase = [&] { return _mm_add_ps (p, minOf (_mm_mul_ps (a, _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), p)), _mm_mul_ps (b, p))); };
    const __m128 g = _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), p);

    switch (wave)
    {
        case waveSaw:
            return cosTurns (sawPhase());

        case waveSquare:
        {
            const __m128 q = frac (_mm_add_ps (_mm_mul_ps (QUARVEX_SPLAT_PS (2.0f), p), QUARVEX_SPLAT_PS (1.0f)));
            const __m128 upper = _mm_and_ps (_mm_cmpge_ps (p, QUARVEX_SPLAT_PS (0.5f)), QUARVEX_SPLAT_PS (1.0f));
            const __m128 phi = _mm_add_ps (_mm_sub_ps (q, minOf (_mm_mul_ps (a, _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), q)), q)), upper);
            return cosTurns (_mm_mul_ps (QUARVEX_SPLAT_PS (0.5f), phi));
        }

        case wavePulse:
            return cosTurns (_mm_sub_ps (p, minOf (_mm_mul_ps (a, g), p)));

        case waveSinePulse:
            return cosTurns (_mm_mul_ps (QUARVEX_SPLAT_PS (2.0f), sawPhase()));

        case waveHalfSine:
        {
            const __m128 stretched = minOf (_mm_add_ps (QUARVEX_SPLAT_PS (0.5f), _mm_div_ps (_mm_mul_ps (_mm_sub_ps (p, QUARVEX_SPLAT_PS (0.5f)), QUARVEX_SPLAT_PS (0.5f)), a)), QUARVEX_SPLAT_PS (1.0f));
            return cosTurns (select (_mm_cmplt_ps (p, QUARVEX_SPLAT_PS (0.5f)), p, stretched));
        }

        case waveResSaw:
        {
            const __m128 c = cosTurns (frac (_mm_mul_ps (a, p)));
            return _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (QUARVEX_SPLAT_PS (0.5f), _mm_mul_ps (QUARVEX_SPLAT_PS (0.5f), c)), QUARVEX_SPLAT_PS (2.0f)), g));
        }

        case waveResTriangle:
        {
            const __m128 c = cosTurns (frac (_mm_mul_ps (a, p)));
            const __m128 twice = _mm_mul_ps (QUARVEX_SPLAT_PS (2.0f), p);
            const __m128 window = select (_mm_cmplt_ps (p, QUARVEX_SPLAT_PS (0.5f)), twice, _mm_sub_ps (QUARVEX_SPLAT_PS (2.0f), twice));
            return _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (window, _mm_add_ps (_mm_mul_ps (QUARVEX_SPLAT_PS (0.5f), c), QUARVEX_SPLAT_PS (0.5f))), QUARVEX_SPLAT_PS (2.0f)), QUARVEX_SPLAT_PS (1.0f));
        }

        case waveResTrapezoid:
            return _mm_mul_ps (fasttrig::sinTurns (frac (_mm_mul_ps (a, p))), minOf (_mm_mul_ps (QUARVEX_SPLAT_PS (2.0f), g), QUARVEX_SPLAT_PS (1.0f)));

        case wavePwm:
            return select (_mm_cmplt_ps (p, QUARVEX_SPLAT_PS (0.5f)), QUARVEX_SPLAT_PS (1.0f), QUARVEX_SPLAT_PS (-1.0f));

        default:
            return _mm_setzero_ps();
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

// polyBlep for four lanes, lane for lane exactly as the scalar form.
inline __m128 polyBlep (__m128 t, __m128 dt) noexcept
{
    const __m128 one = QUARVEX_SPLAT_PS (1.0f);
    const __m128 low = _mm_cmplt_ps (t, dt);
    const __m128 high = _mm_cmpgt_ps (t, _mm_sub_ps (one, dt));

    // Most samples lie away from the step in every lane.
    if (_mm_movemask_ps (_mm_or_ps (low, high)) == 0)
        return _mm_setzero_ps();

    const __m128 u1 = _mm_div_ps (t, dt);
    const __m128 rising = _mm_sub_ps (_mm_sub_ps (_mm_add_ps (u1, u1), _mm_mul_ps (u1, u1)), one);
    const __m128 u2 = _mm_div_ps (_mm_sub_ps (t, one), dt);
    const __m128 falling = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (u2, u2), u2), u2), one);

    const __m128 value = _mm_or_ps (_mm_and_ps (low, rising), _mm_andnot_ps (low, _mm_and_ps (high, falling)));
    return _mm_and_ps (_mm_cmpgt_ps (dt, _mm_setzero_ps()), value);
}
