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

private:
    __m128i seed = _mm_set1_epi32 ((int) 0xc0ffee13u);
    int colour = NoiseSource::white;
    __m128 pinkState[4] {};   // states 0 and 1, 2 and 3, 4 and 5 packed two to a vector, then 6
    __m128 brownState {};
    float brownCoefficient = 0.0f;
};
