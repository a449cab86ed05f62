#include "PdOscillator.h"
#include "FastTrig.h"
#include "WaveShape.h"

#include <algorithm>
#include <cmath>

PdOscillator::PdOscillator()
{
    dcwEnvelope.setSampleRate (sampleRate);
    dcwEnvelope.setParameters ({ 0.1f, 0.1f, 1.0f, 0.1f });
}

void PdOscillator::prepare (double newSampleRate) noexcept
{
    const bool valid = newSampleRate > 0.0;
    sampleRate = newSampleRate;
    reciprocalRate = valid ? (float) (1.0 / newSampleRate) : 0.0f;
    phase = 0.0f;
    increment = 0.0f;
    driftState = 0.0f;
    dcwEnvelope.setSampleRate (newSampleRate);
    driftCoefficient = valid ? std::clamp ((float) (2.0 * juce::MathConstants<double>::pi * 0.3 / newSampleRate), 0.0f, 1.0f) : 0.0f;

    // White noise through a 0.3 Hz one-pole keeps only a sliver of its power (a standard
    // deviation of 0.002 at 96 kHz, a hundredth of a cent). Scale the noise so the filtered
    // state has a standard deviation of 1/3: a detune of about 5 cents at full amount.
    const double a = driftCoefficient;
    driftNoiseScale = a > 0.0 ? (float) (std::sqrt (3.0 * (2.0 - a) / a) / 3.0) : 0.0f;
    wrapped = false;
    wrapFraction = 0.0f;
    delayedOutput = 0.0f;
}

void PdOscillator::setWave (int newWave, float normalisationGain) noexcept
{
    wave = newWave;
    normGain = normalisationGain;
}

void PdOscillator::setPhase (float newPhase) noexcept
{
    phase = newPhase - std::floor (newPhase);
    if (phase >= 1.0f)
        phase = 0.0f;
}

void PdOscillator::copyStateFrom (const PdOscillator& other) noexcept
{
    sampleRate = other.sampleRate;
    reciprocalRate = other.reciprocalRate;
    phase = other.phase;
    increment = other.increment;
    frequency = other.frequency;
    dcwDepth = other.dcwDepth;
    normGain = other.normGain;
    wave = other.wave;
    dcwEnvelope = other.dcwEnvelope;
    driftAmount = other.driftAmount;
    pulseWidth = other.pulseWidth;
    syncEnabled = other.syncEnabled;
    wrapped = other.wrapped;
    wrapFraction = other.wrapFraction;
    delayedOutput = other.delayedOutput;
    currentDcw = other.currentDcw;
}

float PdOscillator::evaluate (float atPhase) const noexcept
{
    if (wave == wavePwm)
        return atPhase < pulseWidth ? 1.0f : -1.0f;

    return waveShape (shapeSetting(), atPhase);
}

const WaveShapeSetting& PdOscillator::shapeSetting() const noexcept
{
    // The distortion moves only while the DCW envelope does; most samples reuse the setting.
    if (currentDcw != settingDcw || wave != setting.wave)
    {
        setting = makeWaveShapeSetting (wave, currentDcw, kResonanceRatio);
        settingDcw = currentDcw;
    }
    return setting;
}

float PdOscillator::nextSample (bool audible) noexcept
{
    // 1. Drift: a slowly wandering detune of up to +-15 cents at full amount.
    if (driftAmount > 0.0f)
    {
        const float r = driftRandom.nextFloat();
        driftState += ((2.0f * r - 1.0f) * driftNoiseScale - driftState) * driftCoefficient;
        driftState = std::clamp (driftState, -1.0f, 1.0f);
        // 2^x for |x| <= 15/1200 by its series: exact to well below a thousandth of a cent.
        const float x = driftAmount * driftState * (15.0f / 1200.0f) * 0.6931472f;
        increment = frequency * reciprocalRate * (1.0f + x * (1.0f + x * (0.5f + x * (1.0f / 6.0f))));
    }
    else
    {
        increment = frequency * reciprocalRate;
    }

    // 2. Hard sync: restart where the partner wrapped, remembering the step it makes.
    bool synced = false;
    float syncStep = 0.0f;
    float sinceSync = 0.0f;   // how far this sample lies past the restart, in samples (0..1)

    if (syncEnabled && syncPartner != nullptr && syncPartner->hasWrapped())
    {
        const float d = std::clamp (syncPartner->getWrapFraction(), 0.0f, 1.0f);
        const float before = audible ? evaluate (phase) : 0.0f;
        sinceSync = 1.0f - d;
        float newPhase = sinceSync * std::abs (increment);
        newPhase = fasttrig::fractionOfPositive (newPhase);   // >= 0
        phase = newPhase < 1.0f ? newPhase : 0.0f;
        syncStep = audible ? evaluate (phase) - before : 0.0f;
        synced = std::abs (syncStep) > 1.0e-9f;
    }

    // 3. DCW from the envelope, limited as the pitch rises (a pure cosine from 1/60 of the rate).
    //    Rounding leaves a residue of about 1e-7 at exactly 1/60, which the square's fourth
    //    root would still turn into audible distortion, so such a residue counts as none.
    const float envelopeDcw = dcwEnvelope.getNextSample() * dcwDepth;
    float pitchLimit = std::clamp (1.0f - 60.0f * std::abs (increment), 0.0f, 1.0f);
    if (pitchLimit < 1.0e-5f)
        pitchLimit = 0.0f;
    currentDcw = std::min (pitchLimit, std::clamp (envelopeDcw, 0.0f, 1.0f));

    // 4. Value (not needed while the oscillator cannot be heard; everything else still runs).
    float value = 0.0f;

    if (audible && wave == wavePwm)
    {
        float shifted = phase - pulseWidth;
        if (shifted < 0.0f)
            shifted += 1.0f;

        value = (phase < pulseWidth ? 1.0f : -1.0f) - (1.0f - 2.0f * pulseWidth)
                + polyBlep (phase, increment) - polyBlep (shifted, increment);
    }
    else if (audible)
    {
        value = waveShape (shapeSetting(), phase);
    }

    // 5. Band-limit a sync step on both sides: the held previous sample takes the part
    //    before the discontinuity, this sample the part after it.
    if (synced)
    {
        delayedOutput += 0.5f * syncStep * sinceSync * sinceSync * normGain;
        const float after = 1.0f - sinceSync;
        value -= 0.5f * syncStep * after * after;
    }

    value *= normGain;

    // 6. Advance; a backward run (negative frequency) stays in [0, 1) but is not a wrap.
    phase += increment;

    if (phase >= 1.0f)
    {
        wrapped = true;
        wrapFraction = increment > 0.0f ? std::clamp (1.0f - (phase - 1.0f) / increment, 0.0f, 1.0f) : 0.0f;
        phase = fasttrig::fractionOfPositive (phase);
    }
    else
    {
        wrapped = false;
        wrapFraction = 0.0f;

        if (phase < 0.0f)
            phase -= fasttrig::floorOf (phase);
    }

    if (phase >= 1.0f)   // guards the rounding of floor on tiny negative values
        phase = 0.0f;

    // 7. Return the previous sample, now final.
    const float output = delayedOutput;
    delayedOutput = value;
    return output;
}
