#include "SubOscillator.h"
#include "WaveShape.h"

#include <cmath>

void SubOscillator::prepare (double oversampledRate) noexcept
{
    sampleRate = oversampledRate;
    reciprocalRate = oversampledRate > 0.0 ? (float) (1.0 / oversampledRate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
}

float SubOscillator::tick() noexcept
{
    const float value = mode == pd ? waveShape (wave, phase, dcw, kResonanceRatio) * gain
                                   : std::sin (6.283185307179586f * phase);

    phase += increment;
    if (phase >= 1.0f || phase < 0.0f)
        phase -= std::floor (phase);
    if (phase >= 1.0f)
        phase = 0.0f;

    return value;
}
