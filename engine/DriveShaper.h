#pragma once

#include "ModeCrossfade.h"

#include <emmintrin.h>

// The drive stage's saturator: soft (tanh), diode (implicit diode clipper) or fold
// (sine folder with first-order antiderivative anti-aliasing). A change of curve is
// crossfaded with equal power over the fade length.
class DriveShaper
{
public:
    enum Mode { soft = 0, diode = 1, fold = 2 };

    // Fade length in samples (5 ms at the oversampled rate); clears the memory and stops any fade.
    void prepare (int newFadeLength) noexcept;
    // Clears the memory and stops any fade, keeping the mode.
    void clear() noexcept;

    void setPreGain (float gain) noexcept { preGain = gain; }
    float getPreGain() const noexcept     { return preGain; }

    // Starts a crossfade when the mode differs.
    void setMode (int newMode) noexcept;
    // Switches at once, cancelling any fade (note-on).
    void setModeImmediately (int newMode) noexcept;
    int getMode() const noexcept { return fade.getCurrent(); }
    bool isFading() const noexcept { return fade.isFading(); }
    // True when `other` would shape any input exactly as this one does.
    bool hasSameState (const DriveShaper& other) const noexcept;

    // The curve of `curveMode` at input x, with the current pre-gain and memory.
    float shape (int curveMode, float x) const noexcept;
    // One sample through the current curve (and the fade), updating the memory.
    float process (float x) noexcept
    {
        // Below the threshold every curve passes its input.
        if (! fade.isFading() && preGain <= 1.000001f)
        {
            lastInput = x;
            return x;
        }
        return processShaped (x);
    }

    // One sample of each of two shapers (the engine's left and right): exactly what `process`
    // gives for each. Two diode curves with the same pre-gain, the common case, run as two
    // lanes of one vector.
    static void processPair (DriveShaper& first, DriveShaper& second, float& x1, float& x2) noexcept;

    // Two samples of each, in the order first, second, first, second: as four calls of `process`
    // in that order, the four diode curves as four lanes.
    static void processTwoSteps (DriveShaper& first, DriveShaper& second, float (&x)[4]) noexcept;

    // The diode curve at pre-gain g > 1.000001 for lanes 0 and 1 of x, or all four; `shape`
    // takes lane 0 of it, so one lane gives the same bits alone as beside the others.
    static __m128 diodeLanes (float g, __m128 x, bool fourLanes) noexcept;

private:
    float processShaped (float x) noexcept;

    ModeCrossfade fade;
    float preGain = 1.0f;
    float lastInput = 0.0f;
};

// Inline: the engine calls it every sample.
inline void DriveShaper::processTwoSteps (DriveShaper& first, DriveShaper& second, float (&x)[4]) noexcept
{
    if (first.fade.isFading() || second.fade.isFading() || first.fade.getCurrent() != diode
        || second.fade.getCurrent() != diode || first.preGain != second.preGain || first.preGain <= 1.000001f)
    {
        for (int i = 0; i < 4; ++i)
            x[i] = (i % 2 == 0 ? first : second).process (x[i]);
        return;
    }

    first.lastInput = x[2];
    second.lastInput = x[3];
    _mm_storeu_ps (x, diodeLanes (first.preGain, _mm_loadu_ps (x), true));
}
