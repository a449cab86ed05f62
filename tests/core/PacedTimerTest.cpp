#include "core/PacedTimer.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using quarvex::PacedTimer;

namespace
{
// A paced timer on a clock the test sets. Pulses are given by hand, and no message runs
// between them, so the timer's own countdown cannot fire in the middle of a run of pulses.
struct Ticker final : PacedTimer
{
    Ticker() : PacedTimer ([this] { return nowMs; }) {}
    ~Ticker() override { stopPacedTimer(); }

    void pacedTick() override
    {
        tickTimes.push_back (nowMs);
        (insidePulse ? pulsedTicks : ownTicks)++;
    }

    void pulseAt (juce::uint32 ms)
    {
        nowMs = ms;
        insidePulse = true;
        pulse();
        insidePulse = false;
    }

    juce::uint32 nowMs = 1000;
    bool insidePulse = false;
    int pulsedTicks = 0, ownTicks = 0;
    std::vector<juce::uint32> tickTimes;
};
} // namespace

// A window's display refresh paces the ticks: at every refresh rate a tick comes at the first
// refresh that is no more than half a refresh period before the interval is up, so no tick is
// ever more than half a refresh early, and none waits a whole refresh longer than it must.
TEST (PacedTimer, RefreshesPaceTheTicksNeverMoreThanHalfARefreshEarly)
{
    constexpr int interval = 33;
    constexpr double seconds = 3.0;

    for (const double refreshHz : { 50.0, 59.94, 60.0, 75.0, 100.0, 120.0, 144.0, 240.0 })
    {
        SCOPED_TRACE (juce::String (refreshHz) + " Hz");
        Ticker ticker;
        ticker.startPacedTimer (interval);
        const juce::uint32 start = ticker.nowMs;
        const double period = 1000.0 / refreshHz;

        for (int n = 1; n <= (int) (seconds * refreshHz); ++n)
            ticker.pulseAt (start + (juce::uint32) std::lround (n * period));

        EXPECT_EQ (ticker.ownTicks, 0);
        ASSERT_GE (ticker.tickTimes.size(), 2u);

        auto previous = start;
        for (const auto t : ticker.tickTimes)
        {
            const auto gap = (double) (t - previous);
            EXPECT_GE (gap, interval - period / 2.0 - 1.0) << "a tick at " << (t - start) << " ms";
            EXPECT_LT (gap, interval + period + 1.0) << "a tick at " << (t - start) << " ms";
            previous = t;
        }
    }
}

TEST (PacedTimer, PulsesDoNothingWhileStoppedAndTheTimerTicksByItselfWithoutThem)
{
    Ticker ticker;
    ticker.startPacedTimer (10);
    ticker.stopPacedTimer();

    for (int n = 1; n <= 20; ++n)
        ticker.pulseAt (ticker.nowMs + 16);

    EXPECT_TRUE (ticker.tickTimes.empty());

    // No pulses: the timer's own countdown brings the ticks.
    ticker.startPacedTimer (10);
    EXPECT_TRUE (runMessagesUntil ([&] { return ticker.ownTicks >= 2; }));
    EXPECT_EQ (ticker.pulsedTicks, 0);
}

// After a start the first pulse is paced from the start alone: one a little before the
// interval is up does not tick, whatever refreshes came before the timer was stopped, and one
// just as it is up does.
TEST (PacedTimer, TheFirstPulseAfterAStartTicksOnlyOnceTheIntervalIsUp)
{
    Ticker ticker;
    ticker.startPacedTimer (33);
    ticker.pulseAt (1016);
    ticker.stopPacedTimer();

    ticker.nowMs = 2000;
    ticker.startPacedTimer (33);
    ticker.pulseAt (2025);
    ticker.stopPacedTimer();
    EXPECT_TRUE (ticker.tickTimes.empty());

    ticker.nowMs = 3000;
    ticker.startPacedTimer (33);
    ticker.pulseAt (3033);
    EXPECT_EQ (ticker.tickTimes, std::vector<juce::uint32> { 3033 });
}
