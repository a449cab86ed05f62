/*
 * Renders one held note with JUCE's stock DSP classes. The constructor prepares every stage and
 * starts the envelope; each renderBlock upsamples the buffer, runs oscillator and ladder at twice
 * the rate, downsamples back into the same buffer, then applies the ADSR and the velocity gain.
 */
#pragma once

#include "BenchmarkRun.h"

#include <juce_dsp/juce_dsp.h>

namespace benchmark
{
// A plain voice from JUCE's stock classes: saw oscillator and ladder filter at twice
// the rate, brought down by the half-band polyphase IIR oversampler, then an ADSR.
struct StockReferenceVoice final : Voice
{
    // The factor 1 is a power of two, so the two channels run at 2x; the final false asks for no
    // integer latency.
    StockReferenceVoice()
        : oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
    {
        // Both DSP stages see the upsampled block, so the rate and the block size are doubled.
        const double osRate = sampleRate * 2.0;
        const juce::dsp::ProcessSpec spec { osRate, (juce::uint32) (blockSize * 2), 2 };

        // The table's phase runs from -pi to pi, so dividing by pi gives a naive ramp from -1 to 1
        // over 128 points.
        oscillator.initialise ([] (float x) { return x / juce::MathConstants<float>::pi; }, 128);
        oscillator.prepare (spec);
        oscillator.setFrequency ((float) juce::MidiMessage::getMidiNoteInHertz (heldNote), true);

        ladder.prepare (spec);
        ladder.setMode (juce::dsp::LadderFilterMode::LPF24);
        ladder.setCutoffFrequencyHz (800.0f);
        ladder.setResonance (0.6f);
        ladder.setDrive (1.0f);

        // Sized for blockSize base-rate samples, so a rendered buffer must hold no more than that.
        oversampler.initProcessing ((size_t) blockSize);

        adsr.setSampleRate (sampleRate);
        adsr.setParameters ({ 0.005f, 0.1f, 1.0f, 0.2f });
        adsr.noteOn();
    }

    void renderBlock (juce::AudioBuffer<float>& buffer, long) override
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler.processSamplesUp (block);

        juce::dsp::ProcessContextReplacing<float> context (up);
        oscillator.process (context);
        ladder.process (context);

        oversampler.processSamplesDown (block);

        adsr.applyEnvelopeToBuffer (buffer, 0, buffer.getNumSamples());
        buffer.applyGain (velocity);
    }

    juce::dsp::Oscillator<float> oscillator;
    juce::dsp::LadderFilter<float> ladder;
    juce::dsp::Oversampling<float> oversampler;
    juce::ADSR adsr;
    float velocity = heldVelocity;
};
} // namespace benchmark
