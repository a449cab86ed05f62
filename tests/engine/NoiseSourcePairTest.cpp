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
