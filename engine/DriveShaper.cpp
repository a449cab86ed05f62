#include "DriveShaper.h"
#include "SameBits.h"
#include "SimdConstant.h"

#include <algorithm>
#include <cmath>

namespace
{
// e^x for lanes 0 and 1 of x (|x| <= 30), computed in double precision to within 1e-8 and
// rounded once to float: within 7e-8 of e^x (std::exp's float, or the one next to it).
inline __m128 expPair (__m128 x) noexcept
{
    const __m128d xd = _mm_cvtps_pd (x);
    const __m128i n = _mm_cvtpd_epi32 (_mm_mul_pd (xd, _mm_set1_pd (1.4426950408889634)));   // nearest
    const __m128d nd = _mm_cvtepi32_pd (n);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (xd, _mm_mul_pd (nd, _mm_set1_pd (0.6931471803691238))),
                                  _mm_mul_pd (nd, _mm_set1_pd (1.9082149292705877e-10)));   // |r| <= 0.35

    // e^r by its series to r^7 (the rest is below 1e-8 of e^r), in pairs of terms so that
    // the multiplications do not wait on each other.
    const auto term = [&r] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), r)); };
    const __m128d r2 = _mm_mul_pd (r, r);
    const __m128d r4 = _mm_mul_pd (r2, r2);
    const __m128d low = _mm_add_pd (term (1.0, 1.0), _mm_mul_pd (term (0.5, 1.0 / 6.0), r2));
    const __m128d middle = _mm_add_pd (term (1.0 / 24.0, 1.0 / 120.0), _mm_mul_pd (term (1.0 / 720.0, 1.0 / 5040.0), r2));
    const __m128d p = _mm_add_pd (low, _mm_mul_pd (middle, r4));

    // Times 2^n, built in the exponent field.
    const __m128i biased = _mm_unpacklo_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (1023)), _mm_setzero_si128());
    const __m128d scale = _mm_castsi128_pd (_mm_slli_epi64 (biased, 52));
    return _mm_cvtpd_ps (_mm_mul_pd (p, scale));
}

// ln x for lanes 0 and 1 of x (x >= 1, finite), computed in double precision and rounded
// once to float, as expPair.
inline __m128 logPair (__m128 x) noexcept
{
    const __m128d xd = _mm_cvtps_pd (x);
    const __m128i bits = _mm_castpd_si128 (xd);

    // x = m 2^e with m in [1, 2), then in [sqrt 1/2, sqrt 2).
    const __m128i exponent64 = _mm_sub_epi64 (_mm_srli_epi64 (bits, 52), _mm_set1_epi64x (1023));
    __m128d e = _mm_cvtepi32_pd (_mm_shuffle_epi32 (exponent64, _MM_SHUFFLE (3, 3, 2, 0)));
    __m128d m = _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffLL)),
                                                _mm_set1_epi64x (0x3ff0000000000000LL)));
    const __m128d high = _mm_cmpgt_pd (m, _mm_set1_pd (1.4142135623730951));
    m = _mm_or_pd (_mm_and_pd (high, _mm_mul_pd (m, _mm_set1_pd (0.5))), _mm_andnot_pd (high, m));
    e = _mm_add_pd (e, _mm_and_pd (high, _mm_set1_pd (1.0)));

    // ln m = 2 atanh f, f = (m - 1) / (m + 1), |f| <= 0.172, by its series to f^11 (the rest
    // is below 1e-10 of it).
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d f = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    const __m128d s = _mm_mul_pd (f, f);
    const auto term = [&s] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (_mm_set1_pd (c1), s)); };
    const __m128d s2 = _mm_mul_pd (s, s);
    const __m128d s4 = _mm_mul_pd (s2, s2);
    const __m128d p = _mm_add_pd (_mm_add_pd (term (1.0, 1.0 / 3.0), _mm_mul_pd (term (1.0 / 5.0, 1.0 / 7.0), s2)),
                                  _mm_mul_pd (term (1.0 / 9.0, 1.0 / 11.0), s4));

    const __m128d lnM = _mm_mul_pd (_mm_add_pd (f, f), p);
    return _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (e, _mm_set1_pd (0.6931471805599453)), lnM));
}

// Both for all four lanes: the upper two through a second double-precision pair.
inline __m128 expLanes (__m128 x, bool fourLanes) noexcept
{
    const __m128 low = expPair (x);
    return fourLanes ? _mm_movelh_ps (low, expPair (_mm_movehl_ps (x, x))) : low;
}

inline __m128 logLanes (__m128 x, bool fourLanes) noexcept
{
    const __m128 low = logPair (x);
    return fourLanes ? _mm_movelh_ps (low, logPair (_mm_movehl_ps (x, x))) : low;
}

// The diode curve's constants.
constexpr float inverseVt = 38.461536f;
constexpr float restVoltage = -0.0040132557f;
constexpr float restSlope = 7.4376967f;
} // namespace

QUARVEX_AVX_CLONES __m128 DriveShaper::diodeLanes (float g, __m128 x, bool fourLanes) noexcept
{
    // A diode pair with unequal saturation currents: the voltage y across it solves
    // y + 0.1 (e^(y/Vt) - 0.7 e^(-y/Vt)) = v. Without the linear term the equation is
    // 0.16733 sinh(y/Vt + 0.17834) = v, whose solution is a start from which two Newton
    // steps converge for any input. The result is measured from the pair's rest voltage and
    // scaled by the slope there, so quiet signals pass at unity gain and silence stays silence.
    // Every diode curve runs through here, one lane or four, so that each lane's result is the
    // same bits whichever way it was computed.
    const __m128 sign = QUARVEX_SPLAT_PS (-0.0f);

    // v = 0.5 g x; the start from asinh (v / 0.16733201), through one logarithm (far out, where
    // the square would overflow, asinh a = ln 2a).
    const __m128 v = _mm_mul_ps (_mm_set1_ps (0.5f * g), x);
    const __m128 w = _mm_mul_ps (v, QUARVEX_SPLAT_PS (1.0f / 0.16733201f));
    const __m128 a = _mm_andnot_ps (sign, w);
    const __m128 near = _mm_cmplt_ps (a, QUARVEX_SPLAT_PS (1.0e8f));
    const __m128 argument = _mm_or_ps (_mm_and_ps (near, _mm_add_ps (a, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (a, a), QUARVEX_SPLAT_PS (1.0f))))),
                                       _mm_andnot_ps (near, _mm_mul_ps (QUARVEX_SPLAT_PS (2.0f), a)));
    const __m128 asinh = _mm_or_ps (_mm_andnot_ps (sign, logLanes (argument, fourLanes)), _mm_and_ps (sign, w));
    __m128 y = _mm_div_ps (_mm_sub_ps (asinh, QUARVEX_SPLAT_PS (0.17833747f)), QUARVEX_SPLAT_PS (inverseVt));

    for (int step = 0; step < 2; ++step)
    {
        // Clamped as std::clamp does, a value that is not a number staying one.
        const __m128 b = _mm_min_ps (QUARVEX_SPLAT_PS (30.0f), _mm_max_ps (QUARVEX_SPLAT_PS (-30.0f), _mm_mul_ps (QUARVEX_SPLAT_PS (inverseVt), y)));
        const __m128 c = expLanes (b, fourLanes);
        const __m128 d = _mm_div_ps (QUARVEX_SPLAT_PS (0.7f), c);
        const __m128 numerator = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (c, d), QUARVEX_SPLAT_PS (0.1f)), _mm_sub_ps (y, v));
        const __m128 denominator = _mm_add_ps (_mm_mul_ps (_mm_add_ps (c, d), QUARVEX_SPLAT_PS (3.8461537f)), QUARVEX_SPLAT_PS (1.0f));
        y = _mm_sub_ps (y, _mm_div_ps (numerator, denominator));
    }

    return _mm_mul_ps (_mm_set1_ps (2.0f / g * restSlope), _mm_sub_ps (y, QUARVEX_SPLAT_PS (restVoltage)));
}

void DriveShaper::processPair (DriveShaper& first, DriveShaper& second, float& x1, float& x2) noexcept
{
    if (first.fade.isFading() || second.fade.isFading() || first.fade.getCurrent() != diode
        || second.fade.getCurrent() != diode || first.preGain != second.preGain || first.preGain <= 1.000001f)
    {
        x1 = first.process (x1);
        x2 = second.process (x2);
        return;
    }

    first.lastInput = x1;
    second.lastInput = x2;
    alignas (16) float out[4];
    _mm_store_ps (out, diodeLanes (first.preGain, _mm_setr_ps (x1, x2, 0.0f, 0.0f), false));
    x1 = out[0];
    x2 = out[1];
}

void DriveShaper::prepare (int newFadeLength) noexcept
{
    fade.setLength (newFadeLength);
    clear();
}

bool DriveShaper::hasSameState (const DriveShaper& other) const noexcept
{
    return fade.hasSameState (other.fade) && sameBits (preGain, other.preGain) && sameBits (lastInput, other.lastInput);
}

void DriveShaper::clear() noexcept
{
    lastInput = 0.0f;
    fade.stop();
}

void DriveShaper::setMode (int newMode) noexcept
{
    fade.change (newMode);
}

void DriveShaper::setModeImmediately (int newMode) noexcept
{
    fade.jumpTo (newMode);
}

float DriveShaper::shape (int curveMode, float x) const noexcept
{
    const float g = preGain;

    if (g <= 1.000001f)
        return x;

    switch (curveMode)
    {
        case soft:
            return std::tanh (g * x) / g;

        case diode:
            return _mm_cvtss_f32 (diodeLanes (g, _mm_set_ss (x), false));

        case fold:
        {
            const float folded = (g - 1.0f) * 6.0f + 1.0f;
            const float u = folded * x;
            const float u1 = folded * lastInput;
            const float delta = u - u1;

            if (std::abs (delta) < 1.0e-4f)
                return 0.7f * std::sin (u);

            return 0.7f * (std::cos (u1) - std::cos (u)) / delta;
        }

        default:
            return x;
    }
}

float DriveShaper::processShaped (float x) noexcept
{
    if (! fade.isFading())
    {
        const float y = shape (fade.getCurrent(), x);
        lastInput = x;
        return y;
    }

    const float yNew = shape (fade.getCurrent(), x);
    const float yOld = shape (fade.getPrevious(), x);
    lastInput = x;
    const auto w = fade.next();
    return w.previous * yOld + w.current * yNew;
}
