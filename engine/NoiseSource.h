#pragma once

#include <cstdint>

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
