#include "engine/DriveShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The engine runs its left and right drive shapers through processPair, and the one-channel
// path runs the left alone through process: each must give what its own process gives, bit
// for bit, or a linked right channel would differ from one computed on its own.
TEST (DriveShaperPair, EachShaperGivesWhatItsOwnProcessGives)
{
    struct Case
    {
        int mode;
        float preGain;
    };

    const Case cases[] = {
        { DriveShaper::diode, 15.848932f }, { DriveShaper::diode, 2.0f }, { DriveShaper::diode, 1.0000005f },
        { DriveShaper::soft, 7.9f },        { DriveShaper::fold, 3.2f },
    };

    std::mt19937 random (7);
    std::uniform_real_distribution<float> input (-2.0f, 2.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", pre-gain " << c.preGain);
        DriveShaper pairLeft, pairRight, left, right;
        for (auto* s : { &pairLeft, &pairRight, &left, &right })
        {
            s->prepare (480);
            s->setModeImmediately (c.mode);
            s->setPreGain (c.preGain);
        }

        float largest = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            // Now and then a tiny or a far-out input.
            float x1 = i % 97 == 0 ? 1.0e-7f : input (random);
            float x2 = i % 89 == 0 ? 40.0f : input (random);
            const float expected1 = left.process (x1), expected2 = right.process (x2);
            DriveShaper::processPair (pairLeft, pairRight, x1, x2);
            ASSERT_EQ (x1, expected1) << "sample " << i;
            ASSERT_EQ (x2, expected2) << "sample " << i;
            largest = std::max (largest, std::abs (expected1));
        }
        EXPECT_GT (largest, 0.1f);
    }
}

// The engine's chain runs both oversampled steps of both shapers as four lanes.
TEST (DriveShaperPair, TwoStepsOfBothShapersGiveWhatFourCallsGive)
{
    struct Case
    {
        int mode;
        float preGain;
    };

    const Case cases[] = { { DriveShaper::diode, 15.848932f }, { DriveShaper::diode, 1.5f },
                           { DriveShaper::fold, 3.2f }, { DriveShaper::soft, 1.0f } };

    std::mt19937 random (11);
    std::uniform_real_distribution<float> input (-3.0f, 3.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", pre-gain " << c.preGain);
        DriveShaper quadLeft, quadRight, left, right;
        for (auto* s : { &quadLeft, &quadRight, &left, &right })
        {
            s->prepare (480);
            s->setModeImmediately (c.mode);
            s->setPreGain (c.preGain);
        }

        for (int i = 0; i < 10000; ++i)
        {
            float x[4] = { input (random), input (random), input (random), input (random) };
            const float expected[4] = { left.process (x[0]), right.process (x[1]), left.process (x[2]), right.process (x[3]) };
            DriveShaper::processTwoSteps (quadLeft, quadRight, x);

            for (int lane = 0; lane < 4; ++lane)
                ASSERT_EQ (x[lane], expected[lane]) << "sample " << i << ", lane " << lane;
        }
    }
}

// A mode change fades inside each shaper; the pair then runs each on its own, and after the
// fade both together, exact throughout.
TEST (DriveShaperPair, AFadingShaperRunsOnItsOwn)
{
    DriveShaper pairLeft, pairRight, left, right;
    for (auto* s : { &pairLeft, &pairRight, &left, &right })
    {
        s->prepare (480);
        s->setModeImmediately (DriveShaper::soft);
        s->setPreGain (6.0f);
        s->setMode (DriveShaper::diode);
    }

    for (int i = 0; i < 600; ++i)
    {
        float x1 = 0.3f * std::sin (0.01f * (float) i), x2 = 0.5f * std::cos (0.013f * (float) i);
        const float expected1 = left.process (x1), expected2 = right.process (x2);
        DriveShaper::processPair (pairLeft, pairRight, x1, x2);
        ASSERT_EQ (x1, expected1) << "sample " << i;
        ASSERT_EQ (x2, expected2) << "sample " << i;
    }
}
