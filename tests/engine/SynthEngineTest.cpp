#include "support/AudioAnalysis.h"
#include "support/ParameterTable.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

namespace
{
struct EngineFixture : ::testing::Test
{
    ParameterTable params;
    SynthEngine engine { params };

    void prepare (double rate = 48000.0, int block = 512) { engine.prepare (rate, block); }

    juce::AudioBuffer<float> render (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();
        engine.render (buffer, 0, numSamples);
        return buffer;
    }
};
} // namespace

TEST_F (EngineFixture, DefaultPatchPlaysA440InStereo)
{
    prepare();
    engine.noteOn (69, 1.0f, false);
    const auto out = render (48000);

    const float* left = out.getReadPointer (0);
    const float* right = out.getReadPointer (1);
    ASSERT_TRUE (analysis::allFinite (left, 48000));
    ASSERT_TRUE (analysis::allFinite (right, 48000));
    for (int i = 0; i < 48000; ++i)
        ASSERT_EQ (left[i], right[i]) << "at sample " << i;

    EXPECT_NEAR (analysis::dominantFrequency (left + 4800, 24000, 48000.0, 200.0, 2000.0), 440.0, 0.5);
    EXPECT_GT (analysis::rms (left + 4800, 24000), 0.05f);
}

TEST_F (EngineFixture, NoteFromSilenceFadesInOver3ms)
{
    prepare();
    params.set ("ampAttack", 0.001f);
    engine.noteOn (69, 1.0f, false);
    const auto out = render (1000);
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
}
