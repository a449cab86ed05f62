#include "NoiseSource.h"
#include "SimdConstant.h"

#include <algorithm>
#include <iterator>
#include <cmath>

void NoiseSource::prepare (double baseRate) noexcept
{
    sampleRate = baseRate;
    std::fill (std::begin (pinkState), std::end (pinkState), 0.0f);
    brownState = 0.0f;
    brownCoefficient = std::clamp ((float) (2.0 * 3.141592653589793 * 16.0 / std::max (baseRate, 1.0)), 0.0f, 1.0f);
}

float NoiseSource::nextWhite() noexcept
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return (float) (int32_t) seed * (1.0f / 2147483648.0f);
}

float NoiseSource::next() noexcept
{
    switch (colour)
    {
        case white:
            return nextWhite();

        case pink:
        {
            // Paul Kellet's refined pink filter (seven states).
            const float w = nextWhite();
            auto& b = pinkState;
            b[0] = 0.99886f * b[0] + w * 0.0555179f;
            b[1] = 0.99332f * b[1] + w * 0.0750759f;
            b[2] = 0.96900f * b[2] + w * 0.1538520f;
            b[3] = 0.86650f * b[3] + w * 0.3104856f;
            b[4] = 0.55000f * b[4] + w * 0.5329522f;
            b[5] = -0.7616f * b[5] - w * 0.0168980f;
            const float sum = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
            b[6] = w * 0.115926f;
            return sum * 0.11f;
        }

        case brown:
        {
            const float w = nextWhite();
            brownState += (w - brownState) * brownCoefficient + 0.02f * w;
            brownState = std::clamp (brownState, -1.0f, 1.0f);
            return brownState;
        }

        default:
            return 0.0f;
    }
}

//==============================================================================
void NoiseSourcePair::prepare (double baseRate) noexcept
{
    std::fill (std::begin (pinkState), std::end (pinkState), _mm_setzero_ps());
    brownState = _mm_setzero_ps();
    brownCoefficient = std::clamp ((float) (2.0 * 3.141592653589793 * 16.0 / std::max (baseRate, 1.0)), 0.0f, 1.0f);
}

void NoiseSourcePair::setSeeds (uint32_t left, uint32_t right) noexcept
{
    seed = _mm_setr_epi32 ((int) left, (int) right, (int) left, (int) right);
}

QUARVEX_AVX_CLONES void NoiseSourcePair::next (__m128* out, int count) noexcept
{
    if (colour < NoiseSource::white || colour > NoiseSource::brown)
    {
        for (int i = 0; i < count; ++i)
            out[i] = _mm_setzero_ps();
        return;
    }

    // The generator and the filter states stay in registers from one sample to the next.
    __m128i s = seed;
    const auto white = [&s]
    {
        // The xorshift generator, lane by lane (logical shifts, as on an unsigned word).
        s = _mm_xor_si128 (s, _mm_slli_epi32 (s, 13));
        s = _mm_xor_si128 (s, _mm_srli_epi32 (s, 17));
        s = _mm_xor_si128 (s, _mm_slli_epi32 (s, 5));
        return _mm_mul_ps (_mm_cvtepi32_ps (s), _mm_set1_ps (1.0f / 2147483648.0f));
    };

    const auto k = [] (float c) { return _mm_set1_ps (c); };

    switch (colour)
    {
        case NoiseSource::pink:
        {
            // The seven filter states of both sources packed two to a vector: lanes 0 and 1
            // hold one state of the left and right source, lanes 2 and 3 the next state (the
            // white noise is the same in lanes 2 and 3 as in 0 and 1). The sum adds them in
            // the plain filter's order.
            const __m128 pole01 = _mm_setr_ps (0.99886f, 0.99886f, 0.99332f, 0.99332f);
            const __m128 gain01 = _mm_setr_ps (0.0555179f, 0.0555179f, 0.0750759f, 0.0750759f);
            const __m128 pole23 = _mm_setr_ps (0.96900f, 0.96900f, 0.86650f, 0.86650f);
            const __m128 gain23 = _mm_setr_ps (0.1538520f, 0.1538520f, 0.3104856f, 0.3104856f);
            const __m128 pole45 = _mm_setr_ps (0.55000f, 0.55000f, -0.7616f, -0.7616f);
            const __m128 gain45 = _mm_setr_ps (0.5329522f, 0.5329522f, -0.0168980f, -0.0168980f);   // - w 0.016898
            __m128 b01 = pinkState[0], b23 = pinkState[1], b45 = pinkState[2], b6 = pinkState[3];

            for (int i = 0; i < count; ++i)
            {
                const __m128 w = white();
                b01 = _mm_add_ps (_mm_mul_ps (pole01, b01), _mm_mul_ps (w, gain01));
                b23 = _mm_add_ps (_mm_mul_ps (pole23, b23), _mm_mul_ps (w, gain23));
                b45 = _mm_add_ps (_mm_mul_ps (pole45, b45), _mm_mul_ps (w, gain45));
                __m128 sum = _mm_add_ps (b01, _mm_movehl_ps (b01, b01));
                sum = _mm_add_ps (sum, b23);
                sum = _mm_add_ps (sum, _mm_movehl_ps (b23, b23));
                sum = _mm_add_ps (sum, b45);
                sum = _mm_add_ps (sum, _mm_movehl_ps (b45, b45));
                sum = _mm_add_ps (sum, b6);
                sum = _mm_add_ps (sum, _mm_mul_ps (w, k (0.5362f)));
                b6 = _mm_mul_ps (w, k (0.115926f));
                sum = _mm_mul_ps (sum, k (0.11f));
                out[i] = _mm_movelh_ps (sum, sum);
            }

            pinkState[0] = b01;
            pinkState[1] = b23;
            pinkState[2] = b45;
            pinkState[3] = b6;
            break;
        }

        case NoiseSource::brown:
        {
            __m128 state = brownState;
            for (int i = 0; i < count; ++i)
            {
                const __m128 w = white();
                const __m128 step = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (w, state), _mm_set1_ps (brownCoefficient)),
                                                _mm_mul_ps (k (0.02f), w));
                state = _mm_min_ps (_mm_max_ps (_mm_add_ps (state, step), k (-1.0f)), k (1.0f));
                out[i] = state;
            }
            brownState = state;
            break;
        }

        default:
            for (int i = 0; i < count; ++i)
                out[i] = white();
            break;
    }

    seed = s;
}
