#pragma once

// One-pole DC blocker: y = (x - x[n-1] + y[n-1]) * c, c = exp(-2 pi fc / rate).
class DcBlocker
{
public:
    void prepare (double newRate, float cutoffHz) noexcept;   // clears the state
    void setCutoff (float cutoffHz) noexcept;
    float getCoefficient() const noexcept { return coefficient; }

    float process (float x) noexcept
    {
        const auto y = (x - previousInput + previousOutput) * coefficient;
        previousInput = x;
        previousOutput = y;
        return y;
    }

    void reset() noexcept { previousInput = previousOutput = 0.0f; }

    // True when `other` would filter any input exactly as this one does.
    bool hasSameState (const DcBlocker& other) const noexcept;

private:
    double sampleRate = 44100.0;
    float cutoff = 10.0f;
    float coefficient = 0.995f;
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
};
