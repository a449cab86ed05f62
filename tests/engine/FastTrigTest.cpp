#include "engine/FastTrig.h"

#include <gtest/gtest.h>

#include <cmath>

// The four-lane forms stand in for the scalar ones wherever lanes are computed together:
// lane for lane they must give the same bits, over several turns either way, and stay close
// to the true values.
TEST (FastTrig, FourLaneFormsGiveTheScalarFormsBitForBit)
{
    float largestError = 0.0f;
    for (int i = -40000; i < 40000; i += 4)
    {
        alignas (16) float x[4], cosines[4], sines[4];
        for (int lane = 0; lane < 4; ++lane)
            x[lane] = (float) (i + lane) * 1.0e-4f + 0.0123f;

        _mm_store_ps (cosines, fasttrig::cosTurns (_mm_load_ps (x)));
        _mm_store_ps (sines, fasttrig::sinTurns (_mm_load_ps (x)));

        for (int lane = 0; lane < 4; ++lane)
        {
            ASSERT_EQ (cosines[lane], fasttrig::cosTurns (x[lane])) << "x " << x[lane];
            ASSERT_EQ (sines[lane], fasttrig::sinTurns (x[lane])) << "x " << x[lane];
            largestError = std::max (largestError, std::abs (cosines[lane] - (float) std::cos (6.283185307179586 * x[lane])));
        }
    }

    // Tangents over the range the filters use, up to just below a quarter turn.
    for (int i = 0; i < 24000; i += 4)
    {
        alignas (16) float x[4], tangents[4];
        for (int lane = 0; lane < 4; ++lane)
            x[lane] = (float) (i + lane) * 1.0e-5f;

        _mm_store_ps (tangents, fasttrig::tanTurns (_mm_load_ps (x)));
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ (tangents[lane], fasttrig::tanTurns (x[lane])) << "x " << x[lane];
    }

    EXPECT_LT (largestError, 2.0e-6f);
}
