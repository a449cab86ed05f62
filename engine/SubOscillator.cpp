#include "SubOscillator.h"
#include "WaveShape.h"
#include "FastTrig.h"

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
    if (mode == pd && (dcw != settingDcw || wave != setting.wave))
    {
        setting = makeWaveShapeSetting (wave, dcw, kResonanceRatio);
        settingDcw = dcw;
    }

    const float value = mode == pd ? waveShape (setting, phase) * gain
                                   : fasttrig::sinTurns (phase);

    advance();
    return value;
}

void SubOscillator::advance() noexcept
{
    phase += increment;
    if (phase >= 1.0f || phase < 0.0f)
        phase -= fasttrig::floorOf (phase);
    if (phase >= 1.0f)
        phase = 0.0f;
}
