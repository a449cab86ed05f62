#pragma once

#include <cstdint>
#include <emmintrin.h>

// White, pink or brown noise from a 32-bit xorshift generator.
class NoiseSource
{
public:
    enum Colour { white = 0, pink = 1, brown = 2 };

    // Clears the filter states and sets the brown filter's coefficient for the base rate.
    void prepare (double baseRate) noexcept;
    void setSeed (uint32_t newSeed) noexcept { seed = newSeed; }
    void setColour (int newColour) noexcept  { colour = newColour; }
    int getColour() const noexcept           { return colour; }

    // One sample of the selected colour; only that colour's state advances.
    float next() noexcept;

private:
    float nextWhite() noexcept;

    double sampleRate = 44100.0;
    uint32_t seed = 0xc0ffee13u;
    int colour = white;
    float pinkState[7] {};
    float brownState = 0.0f;
    float brownCoefficient = 0.0f;
};

// Two noise sources as the lanes 0 and 1 of one vector (the engine's left and right):
// call for call, lane 0 gives what a NoiseSource with the first seed gives, lane 1 what
// one with the second seed gives, bit for bit.
class NoiseSourcePair
{
public:
    void prepare (double baseRate) noexcept;
    void setSeeds (uint32_t left, uint32_t right) noexcept;
    void setColour (int newColour) noexcept { colour = newColour; }

    // The next sample of both sources in lanes 0 and 1.
    __m128 next() noexcept
    {
        __m128 value;
        next (&value, 1);
        return value;
    }

    // The next `count` samples, as `count` calls of next() give them.
    void next (__m128* out, int count) noexcept;

    // Moves on by `count` samples without giving them: afterwards the pair is where `count`
    // calls of next() would leave it. White noise jumps there at once.
    void discard (int count) noexcept;

private:
    __m128i seed = _mm_set1_epi32 ((int) 0xc0ffee13u);
    int colour = NoiseSource::white;
    __m128 pinkState[4] {};   // states 0 and 1, 2 and 3, 4 and 5 packed two to a vector, then 6
    __m128 brownState {};
    float brownCoefficient = 0.0f;
};

// Inline: the engine calls it every sample.
inline void NoiseSourcePair::next (__m128* out, int count) noexcept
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
