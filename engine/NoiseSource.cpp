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
