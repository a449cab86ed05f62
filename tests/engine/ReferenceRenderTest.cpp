// The engine against its reference renders: the benchmark patches and a spread of factory
// presets must sound as they did when the data was written (bench/ReferenceRenderWriter.cpp),
// to within float rounding.

#include "ReferenceRenders.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ReferenceRenders, EveryCaseMatchesItsReferenceWithinRounding)
{
    juce::ScopedNoDenormals noDenormals;   // as a host runs the engine, and as the data was written
    constexpr float tolerance = 1.0e-5f;

    for (const auto& c : reference::cases())
    {
        SCOPED_TRACE (c.name);
        const auto expected = reference::readData (reference::dataFile (c));
        ASSERT_FALSE (expected.empty()) << reference::dataFile (c).getFullPathName();

        // A reference of silence would let anything through.
        ASSERT_GT (analysis::rms (expected.data(), (int) expected.size()), 1.0e-3f);

        const auto actual = reference::render (c);
        ASSERT_EQ (actual.size(), expected.size());

        float worst = 0.0f;
        size_t worstIndex = 0;
        for (size_t i = 0; i < actual.size(); ++i)
        {
            const float difference = std::abs (actual[i] - expected[i]);
            if (! (difference <= worst))   // also catches a sample that is not a number
            {
                worst = difference;
                worstIndex = i;
                if (std::isnan (difference))
                    break;
            }
        }

        EXPECT_LE (worst, tolerance) << "kept sample " << worstIndex / 2 << (worstIndex % 2 == 0 ? " left" : " right")
                                     << " (output sample " << (worstIndex / 2) * reference::stride << ")";
    }
}
