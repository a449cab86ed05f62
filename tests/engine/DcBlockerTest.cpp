#include "support/AudioAnalysis.h"
#include "engine/DcBlocker.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

TEST (DcBlocker, CoefficientFollowsRateAndClampedCutoff)
{
    struct Case { double rate; float cutoff; float coefficient; };
    const Case cases[] = {
        { 96000.0, 15.0f, 0.99902f },                         // the oversampled blocker at 48 kHz
        { 48000.0, 10.0f, 0.99869f },                         // the output blocker
        { 44100.0, 10.0f, 0.99858f },
        { 48000.0, 30000.0f, (float) std::exp (-2.0 * 3.141592653589793 * 0.45) },   // clamped to 0.45 x rate
        { 48000.0, -5.0f, 1.0f },                             // clamped to 0 Hz
        { 0.0, 10.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        DcBlocker blocker;
        blocker.prepare (c.rate, c.cutoff);
        EXPECT_NEAR (blocker.getCoefficient(), c.coefficient, 1.0e-5) << c.rate << " Hz, cutoff " << c.cutoff;
    }
}

TEST (DcBlocker, StepFirstGivesTheCoefficientThenSettlesToZero)
{
    DcBlocker blocker;
    blocker.prepare (48000.0, 10.0f);

    EXPECT_FLOAT_EQ (blocker.process (1.0f), blocker.getCoefficient());

    float y = 0.0f;
    for (int i = 1; i < 48000; ++i)
        y = blocker.process (1.0f);
    EXPECT_LT (std::abs (y), 1.0e-6f);

    // reset() forgets the history: the step response starts over.
    blocker.reset();
    EXPECT_FLOAT_EQ (blocker.process (1.0f), blocker.getCoefficient());
}

// Gain of the output blocker for sines: -3 dB at its cutoff, about -20 dB a decade below,
// transparent a decade above.
TEST (DcBlocker, SineResponseIsAHighPassAtTheCutoff)
{
    struct Case { double hz; float decibels; float tolerance; };
    const Case cases[] = { { 10.0, -3.01f, 0.15f }, { 1.0, -20.0f, 0.5f }, { 100.0, 0.0f, 0.1f } };
    constexpr double rate = 48000.0;

    for (const auto& c : cases)
    {
        DcBlocker blocker;
        blocker.prepare (rate, 10.0f);

        const int settle = (int) rate / 4;                  // 15 time constants
        const int measure = (int) std::lround (2.0 * rate); // whole cycles of every case
        std::vector<float> in ((size_t) (settle + measure)), out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            in[i] = (float) std::sin (2.0 * 3.141592653589793 * c.hz * (double) i / rate);
            out[i] = blocker.process (in[i]);
        }

        const float gain = analysis::rms (out.data() + settle, measure) / analysis::rms (in.data() + settle, measure);
        EXPECT_NEAR (analysis::decibels (gain), c.decibels, c.tolerance) << c.hz << " Hz";
    }
}
