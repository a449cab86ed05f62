#pragma once

#include "WaveShape.h"

// The sub oscillator: one octave below oscillator 1, a sine or a phase-distortion wave.
// It has no pitch-dependent DCW limit and no band-limiting.
struct SubOscillator
{
    enum Mode { sine = 0, pd = 1 };

    void prepare (double oversampledRate) noexcept;

    // One value at the current phase, then the phase advances by `increment`.
    float tick() noexcept;
    // Advances the phase without computing a value (while the sub cannot be heard).
    void advance() noexcept;
    // Two ticks, the two values worked out together: what tick() gives twice.
    void tickTwice (float (&out)[2]) noexcept;

    double sampleRate = 44100.0;
    float reciprocalRate = 1.0f / 44100.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    int mode = sine;
    int wave = 0;
    float dcw = 0.0f;
    float gain = 1.0f;

    // The pd wave's setting for `wave` and the DCW it was made for.
    WaveShapeSetting setting { -1 };
    float settingDcw = -1.0f;
};
