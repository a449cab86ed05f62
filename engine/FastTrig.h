#pragma once

#include <cmath>

// Sine and cosine of an angle given in turns (1 turn = 2 pi), for the per-sample paths.
// The argument is reduced to an octant and evaluated with short polynomials; the error
// is below 2e-6 (about 1e-7 for arguments within one turn).
namespace fasttrig
{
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
} // namespace detail

inline float cosTurns (float x) noexcept
{
    // Nearest quarter turn q and the remainder r in [-1/8, 1/8].
    const float quarters = std::floor (x * 4.0f + 0.5f);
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
} // namespace fasttrig
