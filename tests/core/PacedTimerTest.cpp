#include "core/PacedTimer.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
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

namespace
{
// A paced timer on the real clock, pulsed while the message loop runs.
struct LiveTicker final : PacedTimer
{
    ~LiveTicker() override { stopPacedTimer(); }

    void pacedTick() override
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (insidePulse)
            ++pulsedTicks;
        else
            ownTickDelays.push_back ((int) (now - lastPulse));
    }

    void pulseNow()
    {
        noteWakeUps();
        const auto now = juce::Time::getMillisecondCounter();
        gapBeforeLastPulse = (int) (now - lastPulse);
        lastPulse = now;
        insidePulse = true;
        pulse();
        insidePulse = false;
    }

    // Counts the timer's own wake-ups since the last look that came between two regular
    // refreshes, at 60 Hz (neither pulse more than regularGapMs after the one before).
    void noteWakeUps()
    {
        constexpr int regularGapMs = 25;
        const int count = getOwnWakeUps();
        const int sinceLastPulse = (int) (juce::Time::getMillisecondCounter() - lastPulse);

        if (count > wakeUps && gapBeforeLastPulse < regularGapMs && sinceLastPulse < regularGapMs)
            wakeUpsBetweenRegularPulses += count - wakeUps;

        wakeUps = count;
    }

    bool insidePulse = false;
    juce::uint32 lastPulse = juce::Time::getMillisecondCounter();
    int gapBeforeLastPulse = 0;
    int pulsedTicks = 0;
    std::vector<int> ownTickDelays;   // for each tick of the timer's own, the time since the last pulse
    int wakeUps = 0, wakeUpsBetweenRegularPulses = 0;
};

// What runs between pulses: every message that is waiting (the test looks for new ones every
// 0.2 ms, so a message is handled about when it comes, as in a program's own loop).
void dispatchWaitingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// How an open window's refresh paces the timer on Linux: a JUCE timer of its own.
struct RefreshTimer final : juce::Timer
{
    explicit RefreshTimer (LiveTicker& t) : ticker (t) {}
    ~RefreshTimer() override { stopTimer(); }
    void timerCallback() override { ticker.pulseNow(); }
    LiveTicker& ticker;
};
} // namespace

// Pulses at 60 Hz with the message loop running between them, from a JUCE timer (as a window's
// refresh comes on Linux) or from anything else that wakes the message thread: every tick comes
// from a pulse, and the timer's own countdown never runs out while the pulses come regularly.
// Only a pulse late by a whole interval (a busy machine) may let the timer tick by itself.
// Once the pulses stop, the timer ticks by itself again.
TEST (PacedTimer, AtSixtyHzWithMessagesRunningEveryTickComesFromAPulse)
{
    constexpr int interval = 33;
    constexpr double runMs = 300.0, periodMs = 1000.0 / 60.0;

    for (const bool fromJuceTimer : { false, true })
    {
        SCOPED_TRACE (fromJuceTimer ? "pulses from a JUCE timer" : "pulses from the message loop");
        LiveTicker ticker;
        RefreshTimer refresh (ticker);

        ticker.startPacedTimer (interval);
        ticker.pulseNow();
        const double start = juce::Time::getMillisecondCounterHiRes();

        if (fromJuceTimer)
            refresh.startTimer ((int) periodMs);

        for (int n = 1; n * periodMs < runMs; ++n)
        {
            while (juce::Time::getMillisecondCounterHiRes() < start + n * periodMs)
            {
                dispatchWaitingMessages();
                ticker.noteWakeUps();
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }

            if (! fromJuceTimer)
                ticker.pulseNow();
        }

        refresh.stopTimer();
        EXPECT_GE (ticker.pulsedTicks, 5);
        EXPECT_EQ (ticker.wakeUpsBetweenRegularPulses, 0) << "own wake-ups in all: " << ticker.wakeUps;

        for (const int delay : ticker.ownTickDelays)
            EXPECT_GE (delay, interval) << "the timer ticked by itself " << delay << " ms after a pulse";

        const auto ownTicksBefore = ticker.ownTickDelays.size();
        EXPECT_TRUE (runMessagesUntil ([&] { return ticker.ownTickDelays.size() >= ownTicksBefore + 2; }));
    }
}

// Each pulse pushes the timer's own countdown out to two intervals; once the pulses stop, the
// timer ticks by itself once an interval again, not once every two. Measured against the clock
// as the median gap between its own ticks, which a busy machine can lengthen only now and then.
TEST (PacedTimer, OnceThePulsesStopItTicksByItselfOnceAnInterval)
{
    constexpr int interval = 40;
    LiveTicker ticker;
    ticker.startPacedTimer (interval);

    for (int n = 0; n < 3; ++n)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ticker.pulseNow();
    }

    constexpr size_t ticks = 9;
    ASSERT_TRUE (runMessagesUntil ([&] { return ticker.ownTickDelays.size() >= ticks; }));

    // The delays are all counted from the last pulse.
    std::vector<int> gaps;
    for (size_t i = 1; i < ticks; ++i)
        gaps.push_back (ticker.ownTickDelays[i] - ticker.ownTickDelays[i - 1]);
    std::sort (gaps.begin(), gaps.end());
    const int median = gaps[gaps.size() / 2];

    EXPECT_GE (median, interval - 2);
    EXPECT_LT (median, interval * 3 / 2) << "gaps from " << gaps.front() << " to " << gaps.back() << " ms";
}
