#pragma once

#include "Envelope.h"
#include "WaveShape.h"
#include <juce_core/juce_core.h>
#include <limits>

// A phase-distortion oscillator running at the oversampled rate: one of the nine waves
// of waveShape, its own DCW envelope with a pitch-dependent limit, slow pitch drift,
// a band-limited pulse for the pwm wave, and hard sync to a partner oscillator.
//
// The output is delayed by one sample so that a hard-sync step can be band-limited on
// both sides of the discontinuity.
class PdOscillator
{
public:
    // juce::Random's generator and its nextFloat, inline: the drift draws a number every sample.
    struct DriftRandom
    {
        juce::int64 seed = 24301;

        void setSeed (juce::int64 newSeed) noexcept { seed = newSeed; }

        float nextFloat() noexcept
        {
            seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dLL + 11) & 0xffffffffffffLL);
            const auto drawn = (juce::uint32) (int) (seed >> 16);
            const float result = (float) drawn / ((float) std::numeric_limits<juce::uint32>::max() + 1.0f);
            return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
        }
    };

    PdOscillator();

    void prepare (double sampleRate) noexcept;
    // The next output sample. With audible false the phase, sync, drift and DCW envelope
    // advance as usual but no value is computed (the result is 0): for an oscillator whose
    // level is zero.
    float nextSample (bool audible = true) noexcept;

    // Takes over another instance's running state (phase, envelope, settings), keeping this
    // instance's sync partner and drift generator.
    void copyStateFrom (const PdOscillator& other) noexcept;

    // Set by the engine every base-rate sample.
    void setFrequency (float hz) noexcept          { frequency = hz; }
    void setDcwDepth (float depth) noexcept        { dcwDepth = depth; }
    void setDriftAmount (float amount) noexcept    { driftAmount = amount; }
    void setPulseWidth (float width) noexcept      { pulseWidth = width; }

    // Set per chunk and at note-on.
    void setWave (int newWave, float normalisationGain) noexcept;
    void setSyncEnabled (bool enabled) noexcept    { syncEnabled = enabled; }
    void setSyncPartner (const PdOscillator* partner) noexcept { syncPartner = partner; }
    void setDriftSeed (juce::int64 seed) noexcept  { driftRandom.setSeed (seed); }
    void setPhase (float newPhase) noexcept;

    Envelope& getDcwEnvelope() noexcept            { return dcwEnvelope; }

    float getPhase() const noexcept                { return phase; }
    float getIncrement() const noexcept            { return increment; }
    float getCurrentDcw() const noexcept           { return currentDcw; }
    bool hasWrapped() const noexcept               { return wrapped; }
    float getWrapFraction() const noexcept         { return wrapFraction; }
    int getWave() const noexcept                   { return wave; }

private:
    float evaluate (float atPhase) const noexcept;
    const WaveShapeSetting& shapeSetting() const noexcept;

    double sampleRate = 44100.0;
    float reciprocalRate = 1.0f / 44100.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    float frequency = 0.0f;
    float dcwDepth = 1.0f;
    float normGain = 1.0f;
    int wave = 0;
    Envelope dcwEnvelope;
    DriftRandom driftRandom;
    float driftState = 0.0f;
    float driftCoefficient = 0.0f;
    float driftNoiseScale = 0.0f;   // keeps the filtered drift at a spread of about 1/3 whatever the rate
    float driftAmount = 0.0f;
    float pulseWidth = 0.5f;
    const PdOscillator* syncPartner = nullptr;
    bool syncEnabled = false;
    bool wrapped = false;
    float wrapFraction = 0.0f;
    float delayedOutput = 0.0f;   // the previous sample, still open to a sync correction
    float currentDcw = 0.0f;
    mutable WaveShapeSetting setting { -1 };   // for the wave and DCW below
    mutable float settingDcw = -1.0f;
};
