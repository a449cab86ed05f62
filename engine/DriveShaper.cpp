#include "DriveShaper.h"

#include <algorithm>
#include <cmath>

namespace
{
// asinh through one logarithm; far out, where x^2 would overflow, asinh x = ln 2|x|.
inline float fastAsinh (float x) noexcept
{
    const float a = std::abs (x);
    const float r = a < 1.0e8f ? std::log (a + std::sqrt (a * a + 1.0f)) : std::log (2.0f * a);
    return std::copysign (r, x);
}
} // namespace

void DriveShaper::prepare (int newFadeLength) noexcept
{
    fade.setLength (newFadeLength);
    clear();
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
        {
            // A diode pair with unequal saturation currents: the voltage y across it solves
            // y + 0.1 (e^(y/Vt) - 0.7 e^(-y/Vt)) = v. Without the linear term the equation is
            // 0.16733 sinh(y/Vt + 0.17834) = v, whose solution is a start from which two Newton
            // steps converge for any input. The result is measured from the pair's rest
            // voltage and scaled by the slope there, so quiet signals pass at unity gain and
            // silence stays silence.
            constexpr float inverseVt = 38.461536f;
            constexpr float restVoltage = -0.0040132557f;
            constexpr float restSlope = 7.4376967f;
            const float v = 0.5f * g * x;
            float y = (fastAsinh (v * (1.0f / 0.16733201f)) - 0.17833747f) / inverseVt;

            for (int step = 0; step < 2; ++step)
            {
                const float b = std::clamp (inverseVt * y, -30.0f, 30.0f);
                const float c = std::exp (b);
                const float d = 0.7f / c;
                y -= ((c - d) * 0.1f + (y - v)) / ((c + d) * 3.8461537f + 1.0f);
            }

            return 2.0f / g * restSlope * (y - restVoltage);
        }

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

float DriveShaper::process (float x) noexcept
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
