#pragma once

#include "SimdConstant.h"

#include <cmath>
#include <emmintrin.h>

// Sine and cosine of an angle given in turns (1 turn = 2 pi), for the per-sample paths.
// The argument (below 2^29 turns; the engine's are a few at most) is reduced to an octant
// and evaluated with short polynomials; the error is below 2e-6 (about 1e-7 for arguments
// within one turn).
//
// The four-lane forms compute, lane by lane, exactly what the scalar forms compute: the
// same operations in the same order, so they can stand in for each other.
namespace fasttrig
{
// floor (x), bit for bit as std::floor gives it for every value but -0 (which gives +0):
// truncation, one down for a negative value with a fraction; values of 2^23 and more are
// whole already and pass, as do infinities and NaN.
inline float floorOf (float x) noexcept
{
    const __m128 v = _mm_set_ss (x);
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    const __m128 down = _mm_sub_ss (t, _mm_and_ps (_mm_cmplt_ss (v, t), _mm_set_ss (1.0f)));
    const __m128 small = _mm_cmplt_ss (_mm_andnot_ps (_mm_set_ss (-0.0f), v), _mm_set_ss (8388608.0f));
    return _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (small, down), _mm_andnot_ps (small, v)));
}

// floor of four values, as floorOf.
inline __m128 floorOf (__m128 v) noexcept
{
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    const __m128 down = _mm_sub_ps (t, _mm_and_ps (_mm_cmplt_ps (v, t), QUARVEX_SPLAT_PS (1.0f)));
    const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (QUARVEX_SPLAT_PS (-0.0f), v), QUARVEX_SPLAT_PS (8388608.0f));
    return _mm_or_ps (_mm_and_ps (small, down), _mm_andnot_ps (small, v));
}

// floor (x) for |x| < 2^31, where truncation and one step down for a negative value with a
// fraction is all it takes; NaN gives a finite value (the callers' results stay NaN).
inline float floorOfModest (float x) noexcept
{
    const __m128 v = _mm_set_ss (x);
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    return _mm_cvtss_f32 (_mm_sub_ss (t, _mm_and_ps (_mm_cmplt_ss (v, t), _mm_set_ss (1.0f))));
}

inline __m128 floorOfModest (__m128 v) noexcept
{
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    return _mm_sub_ps (t, _mm_and_ps (_mm_cmplt_ps (v, t), QUARVEX_SPLAT_PS (1.0f)));
}

// x - floor (x) for a value known to be >= 0 and below 2^31: truncation is its floor.
inline float fractionOfPositive (float x) noexcept
{
    return x - (float) _mm_cvttss_si32 (_mm_set_ss (x));
}

namespace detail
{
    // sin and cos of a = 2 pi r for r in [-1/8, 1/8].
    inline float sinOctant (float r) noexcept
    {
        const float a = r * 6.283185307179586f;
        const float a2 = a * a;
        return a * (1.0f + a2 * (-1.6666667e-1f + a2 * (8.3333333e-3f + a2 * (-1.9841270e-4f + a2 * 2.7557319e-6f))));
    }

    inline float cosOctant (float r) noexcept
    {
        const float a = r * 6.283185307179586f;
        const float a2 = a * a;
        return 1.0f + a2 * (-0.5f + a2 * (4.1666667e-2f + a2 * (-1.3888889e-3f + a2 * (2.4801587e-5f - a2 * 2.7557319e-7f))));
    }

    inline __m128 sinOctant (__m128 r) noexcept
    {
        const __m128 a = _mm_mul_ps (r, QUARVEX_SPLAT_PS (6.283185307179586f));
        const __m128 a2 = _mm_mul_ps (a, a);
        __m128 p = _mm_add_ps (QUARVEX_SPLAT_PS (-1.9841270e-4f), _mm_mul_ps (a2, QUARVEX_SPLAT_PS (2.7557319e-6f)));
        p = _mm_add_ps (QUARVEX_SPLAT_PS (8.3333333e-3f), _mm_mul_ps (a2, p));
        p = _mm_add_ps (QUARVEX_SPLAT_PS (-1.6666667e-1f), _mm_mul_ps (a2, p));
        p = _mm_add_ps (QUARVEX_SPLAT_PS (1.0f), _mm_mul_ps (a2, p));
        return _mm_mul_ps (a, p);
    }

    inline __m128 cosOctant (__m128 r) noexcept
    {
        const __m128 a = _mm_mul_ps (r, QUARVEX_SPLAT_PS (6.283185307179586f));
        const __m128 a2 = _mm_mul_ps (a, a);
        __m128 p = _mm_sub_ps (QUARVEX_SPLAT_PS (2.4801587e-5f), _mm_mul_ps (a2, QUARVEX_SPLAT_PS (2.7557319e-7f)));
        p = _mm_add_ps (QUARVEX_SPLAT_PS (-1.3888889e-3f), _mm_mul_ps (a2, p));
        p = _mm_add_ps (QUARVEX_SPLAT_PS (4.1666667e-2f), _mm_mul_ps (a2, p));
        p = _mm_add_ps (QUARVEX_SPLAT_PS (-0.5f), _mm_mul_ps (a2, p));
        return _mm_add_ps (QUARVEX_SPLAT_PS (1.0f), _mm_mul_ps (a2, p));
    }
} // namespace detail

inline float cosTurns (float x) noexcept
{
    // Nearest quarter turn q and the remainder r in [-1/8, 1/8].
    const float quarters = floorOfModest (x * 4.0f + 0.5f);
    const float r = x - quarters * 0.25f;
    const int quadrant = (int) ((long long) quarters & 3);

    switch (quadrant)
    {
        case 0:  return detail::cosOctant (r);
        case 1:  return -detail::sinOctant (r);
        case 2:  return -detail::cosOctant (r);
        default: return detail::sinOctant (r);
    }
}

inline float sinTurns (float x) noexcept
{
    return cosTurns (x - 0.25f);
}

// tan (2 pi x) for x in turns, |x| < 1/4.
inline float tanTurns (float x) noexcept
{
    return sinTurns (x) / cosTurns (x);
}

// Four cosines at once, each as cosTurns gives it.
inline __m128 cosTurns (__m128 x) noexcept
{
    // floorOfModest (4 x + 1/2).
    const __m128 v = _mm_add_ps (_mm_mul_ps (x, QUARVEX_SPLAT_PS (4.0f)), QUARVEX_SPLAT_PS (0.5f));
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    const __m128 quarters = _mm_sub_ps (t, _mm_and_ps (_mm_cmplt_ps (v, t), QUARVEX_SPLAT_PS (1.0f)));

    const __m128 r = _mm_sub_ps (x, _mm_mul_ps (quarters, QUARVEX_SPLAT_PS (0.25f)));
    const __m128i quadrant = _mm_and_si128 (_mm_cvttps_epi32 (quarters), QUARVEX_SPLAT_EPI32 (3));

    // Odd quadrants take the sine, quadrants 1 and 2 the negative.
    const __m128i one = QUARVEX_SPLAT_EPI32 (1);
    const __m128 odd = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (quadrant, one), one));
    const __m128 negative = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (quadrant, one), QUARVEX_SPLAT_EPI32 (2)), 30));
    const __m128 value = _mm_or_ps (_mm_and_ps (odd, detail::sinOctant (r)), _mm_andnot_ps (odd, detail::cosOctant (r)));
    return _mm_xor_ps (value, negative);
}

inline __m128 sinTurns (__m128 x) noexcept
{
    return cosTurns (_mm_sub_ps (x, QUARVEX_SPLAT_PS (0.25f)));
}

// Four tangents at once, each as tanTurns gives it.
inline __m128 tanTurns (__m128 x) noexcept
{
    return _mm_div_ps (sinTurns (x), cosTurns (x));
}
} // namespace fasttrig
