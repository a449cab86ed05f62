#include "engine/HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The engine brings its oversampled signal down with HalfBandDownsampler instead of JUCE's
// oversampler: fed the same oversampled blocks (here what JUCE's own up-sampling made of a
// test signal), it must give exactly what JUCE's down-sampling gives, block after block,
// through silence (where both flush their tiny states) and after a reset.
TEST (HalfBandDownsampler, GivesWhatJuceOversamplerGivesBitForBit)
{
    constexpr int block = 97;
    juce::dsp::Oversampling<float> oversampler (2);
    oversampler.addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.06f, -75.0f);
    oversampler.initProcessing (block);
    HalfBandDownsampler downsampler (0.06f, -75.0f);

    juce::AudioBuffer<float> buffer (2, block);
    std::vector<float> frames (4 * block), left (block), right (block);
    double energy = 0.0;

    for (int b = 0; b < 60; ++b)
    {
        if (b == 40)
        {
            oversampler.reset();
            downsampler.reset();
        }

        // A chirp in the left channel, noise-like steps in the right, silence for a while.
        for (int i = 0; i < block; ++i)
        {
            const int n = b * block + i;
            const bool silent = b >= 20 && b < 30;
            buffer.setSample (0, i, silent ? 0.0f : 0.5f * std::sin (0.00002f * (float) n * (float) n));
            buffer.setSample (1, i, silent ? 0.0f : ((n * 7919) % 13 - 6) / 12.0f);
        }

        juce::dsp::AudioBlock<float> audio (buffer);
        auto up = oversampler.processSamplesUp (audio);
        for (int i = 0; i < 2 * block; ++i)
        {
            frames[(size_t) (2 * i)] = up.getSample (0, i);
            frames[(size_t) (2 * i + 1)] = up.getSample (1, i);
        }

        oversampler.processSamplesDown (audio);
        downsampler.process (frames.data(), left.data(), right.data(), block);

        for (int i = 0; i < block; ++i)
        {
            ASSERT_EQ (left[(size_t) i], buffer.getSample (0, i)) << "block " << b << ", sample " << i;
            ASSERT_EQ (right[(size_t) i], buffer.getSample (1, i)) << "block " << b << ", sample " << i;
            energy += (double) left[(size_t) i] * left[(size_t) i];
        }
    }

    EXPECT_GT (energy, 10.0);
}
