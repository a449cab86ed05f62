/*
 * Makes white, pink and brown noise from a 32-bit xorshift generator, in a scalar form and in a
 * paired form whose left and right seeds sit in SIMD lanes. For white noise,
 * NoiseSourcePair::discard jumps the seeds ahead with precomputed GF(2) matrices for power-of-two
 * step counts. For pink and brown, it runs the skipped values through the filters in chunks of 16.
 */
#include "NoiseSource.h"
#include "SimdConstant.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>

void NoiseSource::prepare (double baseRate) noexcept
{
    sampleRate = baseRate;
    std::fill (std::begin (pinkState), std::end (pinkState), 0.0f);
    brownState = 0.0f;
    // Coefficient of a leaky integrator, 2 pi x 16 / rate, which is about 0.0021 at 48000.
    // Flooring the rate at 1 avoids a division by zero, and the clamp caps the coefficient at 1.
    brownCoefficient = std::clamp ((float) (2.0 * 3.141592653589793 * 16.0 / std::max (baseRate, 1.0)), 0.0f, 1.0f);
}

float NoiseSource::nextWhite() noexcept
{
    // Xorshift with shifts 13, 17 and 5. A nonzero seed never reaches zero, while a zero seed
    // stays zero.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // The word is read as signed and scaled by 2^-31, giving a value in [-1, 1).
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
            // b[6] still holds the previous sample's term here; it is updated just after the sum.
            const float sum = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
            b[6] = w * 0.115926f;
            return sum * 0.11f;
        }

        case brown:
        {
            const float w = nextWhite();
            // The state moves toward the new white value and gets an extra 0.02 w kick, then is
            // clamped to ±1.
            brownState += (w - brownState) * brownCoefficient + 0.02f * w;
            brownState = std::clamp (brownState, -1.0f, 1.0f);
            return brownState;
        }

        default:
            return 0.0f;
    }
}

//==============================================================================
namespace
{
// The xorshift step is linear over the bits (GF(2)): 2^i steps at once are a 32 x 32 bit
// matrix, kept as its 32 columns, column b being where the steps take the word 1 << b.
using BitMatrix = std::array<uint32_t, 32>;

uint32_t applyBits (const BitMatrix& m, uint32_t word) noexcept
{
    uint32_t result = 0;
    for (int b = 0; b < 32; ++b)
        result ^= m[(size_t) b] & (0u - ((word >> b) & 1u));
    return result;
}

// The matrices of 2^i steps, i = 0..30 (a count is a non-negative int), built on first use.
const std::array<BitMatrix, 31>& powerOfTwoSteps() noexcept
{
    static const auto table = []
    {
        std::array<BitMatrix, 31> t {};
        for (int b = 0; b < 32; ++b)
        {
            // By linearity, the column for bit b is one step applied to the word that has only bit
            // b set.
            uint32_t s = 1u << b;
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            t[0][(size_t) b] = s;
        }
        for (size_t i = 1; i < t.size(); ++i)
            for (size_t b = 0; b < 32; ++b)
                t[i][b] = applyBits (t[i - 1], t[i - 1][b]);
        return t;
    }();
    return table;
}
} // namespace

void NoiseSourcePair::prepare (double baseRate) noexcept
{
    // Calling it builds the function-local static table.
    powerOfTwoSteps();   // built here, not on the audio thread

    std::fill (std::begin (pinkState), std::end (pinkState), _mm_setzero_ps());
    brownState = _mm_setzero_ps();
    brownCoefficient = std::clamp ((float) (2.0 * 3.141592653589793 * 16.0 / std::max (baseRate, 1.0)), 0.0f, 1.0f);
}

void NoiseSourcePair::setSeeds (uint32_t left, uint32_t right) noexcept
{
    // Lanes hold left, right, left, right.
    seed = _mm_setr_epi32 ((int) left, (int) right, (int) left, (int) right);
}

void NoiseSourcePair::discard (int count) noexcept
{
    // Counts of zero or below and unknown colours leave the state unchanged.
    if (count <= 0 || colour < NoiseSource::white || colour > NoiseSource::brown)
        return;

    if (colour != NoiseSource::white)
    {
        // The filters need every value on the way.
        __m128 scratch[16];
        // Example: a count of 40 runs as 16, 16 and 8.
        for (; count > 0; count -= 16)
            next (scratch, std::min (count, 16));
        return;
    }

    alignas (16) uint32_t seeds[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (seeds), seed);
    const auto& steps = powerOfTwoSteps();
    // Applies the matrix for each set bit of count: 5 = 4 + 1 applies steps[0] and steps[2]. Bits
    // 0 to 30 cover every positive int. Only the first two lanes are advanced, and setSeeds copies
    // them back into all four.
    for (size_t i = 0; i < steps.size(); ++i)
        if ((count >> i) & 1)
            for (auto& s : { &seeds[0], &seeds[1] })
                *s = applyBits (steps[i], *s);
    setSeeds (seeds[0], seeds[1]);
}
