#pragma once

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
    const __m128 down = _mm_sub_ps (t, _mm_and_ps (_mm_cmplt_ps (v, t), _mm_set1_ps (1.0f)));
    const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), v), _mm_set1_ps (8388608.0f));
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
    return _mm_sub_ps (t, _mm_and_ps (_mm_cmplt_ps (v, t), _mm_set1_ps (1.0f)));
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

    // The four-lane forms' constants, read from memory: the compiler would otherwise build
    // each from a scalar (a load and a shuffle) at every use.
    enum FourLaneConstant
    {
        kTwoPi, kSin4, kSin3, kSin2, kSin1, kOne, kCos5, kCos4, kCos3, kCos2, kCos1, kFour, kHalf, kQuarter,
        kInt1, kInt2, kInt3, numFourLaneConstants
    };

    alignas (16) inline constexpr float fourLaneConstantValues[numFourLaneConstants][4] = {
        { 6.283185307179586f, 6.283185307179586f, 6.283185307179586f, 6.283185307179586f },
        { 2.7557319e-6f, 2.7557319e-6f, 2.7557319e-6f, 2.7557319e-6f },
        { -1.9841270e-4f, -1.9841270e-4f, -1.9841270e-4f, -1.9841270e-4f },
        { 8.3333333e-3f, 8.3333333e-3f, 8.3333333e-3f, 8.3333333e-3f },
        { -1.6666667e-1f, -1.6666667e-1f, -1.6666667e-1f, -1.6666667e-1f },
        { 1.0f, 1.0f, 1.0f, 1.0f },
        { 2.7557319e-7f, 2.7557319e-7f, 2.7557319e-7f, 2.7557319e-7f },
        { 2.4801587e-5f, 2.4801587e-5f, 2.4801587e-5f, 2.4801587e-5f },
        { -1.3888889e-3f, -1.3888889e-3f, -1.3888889e-3f, -1.3888889e-3f },
        { 4.1666667e-2f, 4.1666667e-2f, 4.1666667e-2f, 4.1666667e-2f },
        { -0.5f, -0.5f, -0.5f, -0.5f },
        { 4.0f, 4.0f, 4.0f, 4.0f },
        { 0.5f, 0.5f, 0.5f, 0.5f },
        { 0.25f, 0.25f, 0.25f, 0.25f },
        { 0x1p-149f, 0x1p-149f, 0x1p-149f, 0x1p-149f },   // the integers 1, 2 and 3 as bit patterns
        { 0x2p-149f, 0x2p-149f, 0x2p-149f, 0x2p-149f },
        { 0x3p-149f, 0x3p-149f, 0x3p-149f, 0x3p-149f },
    };

    // The table through a pointer the compiler cannot see through, so that it reads the
    // constants as memory operands instead of rebuilding them.
    struct FourLaneConstants
    {
        const float* table;

        FourLaneConstants() noexcept : table (&fourLaneConstantValues[0][0])
        {
            asm ("" : "+r" (table));
        }

        __m128 operator[] (int index) const noexcept { return _mm_load_ps (table + 4 * index); }
        __m128i integer (int index) const noexcept { return _mm_load_si128 (reinterpret_cast<const __m128i*> (table + 4 * index)); }
    };

    inline __m128 sinOctant (__m128 r, const FourLaneConstants& k) noexcept
    {
        const __m128 a = _mm_mul_ps (r, k[kTwoPi]);
        const __m128 a2 = _mm_mul_ps (a, a);
        __m128 p = _mm_add_ps (k[kSin3], _mm_mul_ps (a2, k[kSin4]));
        p = _mm_add_ps (k[kSin2], _mm_mul_ps (a2, p));
        p = _mm_add_ps (k[kSin1], _mm_mul_ps (a2, p));
        p = _mm_add_ps (k[kOne], _mm_mul_ps (a2, p));
        return _mm_mul_ps (a, p);
    }

    inline __m128 cosOctant (__m128 r, const FourLaneConstants& k) noexcept
    {
        const __m128 a = _mm_mul_ps (r, k[kTwoPi]);
        const __m128 a2 = _mm_mul_ps (a, a);
        __m128 p = _mm_sub_ps (k[kCos4], _mm_mul_ps (a2, k[kCos5]));
        p = _mm_add_ps (k[kCos3], _mm_mul_ps (a2, p));
        p = _mm_add_ps (k[kCos2], _mm_mul_ps (a2, p));
        p = _mm_add_ps (k[kCos1], _mm_mul_ps (a2, p));
        return _mm_add_ps (k[kOne], _mm_mul_ps (a2, p));
    }

    inline __m128 sinOctant (__m128 r) noexcept { return sinOctant (r, FourLaneConstants()); }
    inline __m128 cosOctant (__m128 r) noexcept { return cosOctant (r, FourLaneConstants()); }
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
    using namespace detail;
    const FourLaneConstants k;

    // floorOfModest (4 x + 1/2), with the table's constants.
    const __m128 v = _mm_add_ps (_mm_mul_ps (x, k[kFour]), k[kHalf]);
    const __m128 t = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    const __m128 quarters = _mm_sub_ps (t, _mm_and_ps (_mm_cmplt_ps (v, t), k[kOne]));

    const __m128 r = _mm_sub_ps (x, _mm_mul_ps (quarters, k[kQuarter]));
    const __m128i quadrant = _mm_and_si128 (_mm_cvttps_epi32 (quarters), k.integer (kInt3));

    // Odd quadrants take the sine, quadrants 1 and 2 the negative.
    const __m128 odd = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (quadrant, k.integer (kInt1)), k.integer (kInt1)));
    const __m128 negative = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (quadrant, k.integer (kInt1)), k.integer (kInt2)), 30));
    const __m128 value = _mm_or_ps (_mm_and_ps (odd, sinOctant (r, k)), _mm_andnot_ps (odd, cosOctant (r, k)));
    return _mm_xor_ps (value, negative);
}

inline __m128 sinTurns (__m128 x) noexcept
{
    return cosTurns (_mm_sub_ps (x, detail::FourLaneConstants()[detail::kQuarter]));
}

// Four tangents at once, each as tanTurns gives it.
inline __m128 tanTurns (__m128 x) noexcept
{
    return _mm_div_ps (sinTurns (x), cosTurns (x));
}
} // namespace fasttrig
