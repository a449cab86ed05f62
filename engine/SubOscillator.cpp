/*
 * Runs the sub oscillator at the oversampled rate: tick reads the value at the current phase and
 * then advances, tickTwice reads two successive phases at once with the four-lane waveShape or
 * sinTurns, and advance keeps the phase in [0, 1). In pd mode the cached wave setting is rebuilt
 * only when the wave or DCW changes.
 */
#include "SubOscillator.h"
#include "SimdConstant.h"
#include "WaveShape.h"
#include "FastTrig.h"

#include <cmath>

void SubOscillator::prepare (double oversampledRate) noexcept
{
    sampleRate = oversampledRate;
    // A non-positive rate gives a zero reciprocal, so increments worked out from it stay 0 instead
    // of becoming infinite.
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

QUARVEX_AVX_CLONES void SubOscillator::tickTwice (float (&out)[2]) noexcept
{
    if (mode == pd && (dcw != settingDcw || wave != setting.wave))
    {
        setting = makeWaveShapeSetting (wave, dcw, kResonanceRatio);
        settingDcw = dcw;
    }

    const float first = phase;
    advance();
    const float second = phase;
    advance();

    // The four-lane forms give, lane for lane, what the scalar ones give.
    const __m128 phases = _mm_setr_ps (first, second, second, second);
    const __m128 values = mode == pd ? _mm_mul_ps (waveShape (setting.wave, _mm_set1_ps (setting.a), _mm_set1_ps (setting.b), phases),
                                                   _mm_set1_ps (gain))
                                     : fasttrig::sinTurns (phases);
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, values);
    out[0] = lanes[0];
    out[1] = lanes[1];
}

void SubOscillator::advance() noexcept
{
    phase += increment;
    if (phase >= 1.0f || phase < 0.0f)
        phase -= fasttrig::floorOf (phase);
    // Float rounding can leave exactly 1.0 here. For example, -1e-9 minus a floor of -1 rounds to
    // 1.0f, so the phase is reset to keep it below 1.
    if (phase >= 1.0f)
        phase = 0.0f;
}
