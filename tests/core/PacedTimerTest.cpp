#include "core/PacedTimer.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

using quarvex::PacedTimer;

namespace
{
struct Ticker final : PacedTimer
{
    ~Ticker() override { stopPacedTimer(); }

    // Pulses every pulseMs until the time is up, as a window's display refresh would.
    void pulseFor (int milliseconds, int pulseMs)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        auto nextPulse = juce::Time::getMillisecondCounter() + (juce::uint32) pulseMs;

        runMessagesUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            if ((int) (now - nextPulse) >= 0)
            {
                insidePulse = true;
                pulse();
                insidePulse = false;
                nextPulse += (juce::uint32) pulseMs;
            }
            return (int) (now - until) >= 0;
        });
    }

    void waitFor (int milliseconds)
    {
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        runMessagesUntil ([until] { return (int) (juce::Time::getMillisecondCounter() - until) >= 0; });
    }

    void pacedTick() override { (insidePulse ? pulsedTicks : ownTicks)++; }

    bool insidePulse = false;
    int pulsedTicks = 0, ownTicks = 0;
};
} // namespace

TEST (PacedTimer, PulsesTakeOverTheTicksAndTheTimerResumesWhenTheyStop)
{
    // A long interval beside 10 ms pulses, so that a loaded machine does not stall the pulses
    // long enough for the timer to fire between two of them.
    Ticker ticker;
    ticker.startPacedTimer (200);

    ticker.pulseFor (1300, 10);
    EXPECT_EQ (ticker.ownTicks, 0);
    EXPECT_GE (ticker.pulsedTicks, 5);   // about every 200 ms: never early, late only on a loaded machine
    EXPECT_LE (ticker.pulsedTicks, 7);

    // No more pulses: the timer ticks by itself again.
    const int pulsed = ticker.pulsedTicks;
    ticker.waitFor (900);
    EXPECT_EQ (ticker.pulsedTicks, pulsed);
    EXPECT_GE (ticker.ownTicks, 3);
    EXPECT_LE (ticker.ownTicks, 5);

    // Stopped, pulses do nothing.
    ticker.stopPacedTimer();
    ticker.pulseFor (300, 10);
    EXPECT_EQ (ticker.pulsedTicks, pulsed);
}
