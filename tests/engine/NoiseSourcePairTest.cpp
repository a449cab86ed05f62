#include "engine/NoiseSource.h"

#include <gtest/gtest.h>

// The pair stands in for two sources in the engine: each lane must give exactly what a
// source of its own gives, in every colour, through a re-preparation at another rate.
TEST (NoiseSourcePair, EachLaneIsTheSourceWithItsSeedBitForBit)
{
    for (const int colour : { (int) NoiseSource::white, (int) NoiseSource::pink, (int) NoiseSource::brown, 7 })
    {
        SCOPED_TRACE (colour);
        NoiseSource left, right;
        NoiseSourcePair pair;

        for (const double rate : { 48000.0, 22050.0 })
        {
            left.prepare (rate);
            right.prepare (rate);
            pair.prepare (rate);
            left.setSeed (0xa1b2c3d4u);
            right.setSeed (0xd4c3b2a1u);
            pair.setSeeds (0xa1b2c3d4u, 0xd4c3b2a1u);
            left.setColour (colour);
            right.setColour (colour);
            pair.setColour (colour);

            float largest = 0.0f;
            for (int i = 0; i < 20000; ++i)
            {
                alignas (16) float lanes[4];
                _mm_store_ps (lanes, pair.next());
                const float l = left.next(), r = right.next();
                ASSERT_EQ (lanes[0], l) << "sample " << i;
                ASSERT_EQ (lanes[1], r) << "sample " << i;
                largest = std::max (largest, std::abs (l));
            }

            // Noise, not silence (an unknown colour is silent by design).
            if (colour <= NoiseSource::brown)
                EXPECT_GT (largest, 0.1f);
            else
                EXPECT_EQ (largest, 0.0f);
        }
    }
}

namespace
{
// A pair prepared at 48 kHz with the engine's seeds, in `colour`.
NoiseSourcePair preparedPair (int colour)
{
    NoiseSourcePair pair;
    pair.prepare (48000.0);
    pair.setSeeds (0xa1b2c3d4u, 0xd4c3b2a1u);
    pair.setColour (colour);
    return pair;
}
} // namespace

// The engine draws a sample's noise in one call: a batch must give what as many single calls
// give, in every colour.
TEST (NoiseSourcePair, ABatchGivesWhatSingleCallsGive)
{
    for (const int colour : { (int) NoiseSource::white, (int) NoiseSource::pink, (int) NoiseSource::brown, 7 })
    {
        SCOPED_TRACE (colour);
        auto batched = preparedPair (colour), single = preparedPair (colour);

        float largest = 0.0f;
        for (int i = 0; i < 3000; ++i)
        {
            const int count = 1 + i % 3;
            __m128 values[3];
            batched.next (values, count);
            for (int j = 0; j < count; ++j)
            {
                alignas (16) float got[4], expected[4];
                _mm_store_ps (got, values[j]);
                _mm_store_ps (expected, single.next());
                ASSERT_EQ (got[0], expected[0]) << "call " << i << ", draw " << j;
                ASSERT_EQ (got[1], expected[1]) << "call " << i << ", draw " << j;
                largest = std::max (largest, std::abs (expected[0]));
            }
        }

        if (colour <= NoiseSource::brown)
            EXPECT_GT (largest, 0.1f);
        else
            EXPECT_EQ (largest, 0.0f);
    }
}

// The engine skips the noise while its level is 0 and moves the sources on afterwards: that
// must leave them exactly where drawing every value would have, in every colour and for
// counts of every size (white noise jumps there without drawing). The draws that follow, in
// the colour and then in white, show the filters' states and the generators' positions; an
// unknown colour draws silence, so only the white draws show where it left the generators.
TEST (NoiseSourcePair, DiscardingLeavesThePairWhereDrawingWould)
{
    for (const int colour : { (int) NoiseSource::white, (int) NoiseSource::pink, (int) NoiseSource::brown, 7 })
        for (const int count : { 0, 1, 3, 17, 291, 768, 100001 })
        {
            SCOPED_TRACE (testing::Message() << "colour " << colour << ", count " << count);
            auto discarded = preparedPair (colour), drawn = preparedPair (colour);
            discarded.next();   // filters under way
            drawn.next();

            discarded.discard (count);
            for (int i = 0; i < count; ++i)
                drawn.next();

            for (int i = 0; i < 8; ++i)
            {
                if (i == 4)
                {
                    discarded.setColour (NoiseSource::white);
                    drawn.setColour (NoiseSource::white);
                }

                alignas (16) float got[4], expected[4];
                _mm_store_ps (got, discarded.next());
                _mm_store_ps (expected, drawn.next());
                ASSERT_EQ (got[0], expected[0]) << "draw " << i;
                ASSERT_EQ (got[1], expected[1]) << "draw " << i;
                if (i >= 4)
                {
                    ASSERT_NE (expected[0], 0.0f) << "draw " << i;
                }
            }
        }
}
