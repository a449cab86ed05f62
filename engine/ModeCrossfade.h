#pragma once

#include <algorithm>
#include <cmath>

// An equal-power crossfade between the previous and the current value of a discrete
// setting (a drive curve, a filter model, the drive position, the sub routing).
class ModeCrossfade
{
public:
    struct Weights
    {
        float previous, current;
    };

    // Fade length in samples; stops any fade.
    void setLength (int samples) noexcept
    {
        length = std::max (1, samples);
        stop();
    }

    void stop() noexcept
    {
        remaining = 0;
        previous = current;
    }

    // Starts a fade when the value differs. Turning back to the value being faded out
    // continues the same fade in reverse; returns true in that case.
    bool change (int newValue) noexcept
    {
        if (newValue == current)
            return false;

        const bool reversing = remaining > 0 && newValue == previous;
        remaining = reversing ? length - remaining : length;
        previous = current;
        current = newValue;
        return reversing;
    }

    // Takes the value at once, without a fade.
    void jumpTo (int newValue) noexcept
    {
        current = newValue;
        stop();
    }

    int getCurrent() const noexcept  { return current; }
    int getPrevious() const noexcept { return previous; }
    bool isFading() const noexcept   { return remaining > 0; }
    bool hasSameState (const ModeCrossfade& other) const noexcept
    {
        return current == other.current && previous == other.previous && length == other.length && remaining == other.remaining;
    }

    // The weights for the next sample (the first is all previous value), then one step on.
    Weights next() noexcept
    {
        const float theta = (1.0f - (float) remaining / (float) length) * 1.5707963267948966f;
        if (--remaining <= 0)
            stop();
        return { std::cos (theta), std::sin (theta) };
    }

private:
    int current = 0;
    int previous = 0;
    int length = 1;
    int remaining = 0;
};
