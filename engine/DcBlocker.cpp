/*
 * Sets the DC blocker's rate, cutoff and coefficient, and compares two blockers' states bit for
 * bit.
 */
#include "DcBlocker.h"
#include "SameBits.h"

#include <algorithm>
#include <cmath>

void DcBlocker::prepare (double newRate, float cutoffHz) noexcept
{
    sampleRate = newRate;
    reset();
    setCutoff (cutoffHz);
}

void DcBlocker::setCutoff (float cutoffHz) noexcept
{
    const float limit = sampleRate > 0.0 ? (float) (0.45 * sampleRate) : 20000.0f;
    cutoff = std::clamp (cutoffHz, 0.0f, limit);
    // At 44100 Hz a 10 Hz cutoff gives c = exp(-0.0014248) ≈ 0.99858; without a sample rate c is
    // 0, and every output is 0.
    coefficient = sampleRate > 0.0 ? (float) std::exp (-2.0 * 3.141592653589793 * cutoff / sampleRate) : 0.0f;
}

bool DcBlocker::hasSameState (const DcBlocker& other) const noexcept
{
    return sameBits (sampleRate, other.sampleRate) && sameBits (cutoff, other.cutoff) && sameBits (coefficient, other.coefficient)
           && sameBits (previousInput, other.previousInput) && sameBits (previousOutput, other.previousOutput);
}
