#include "core/PacedTimer.h"

namespace quarvex
{
PacedTimer::PacedTimer (Clock clockToUse)
    : clock (std::move (clockToUse))
{
}

PacedTimer::~PacedTimer()
{
    stopTimer();
}

void PacedTimer::startPacedTimer (int interval)
{
    lastTickMs = clock();
    pulsedBefore = false;
    intervalMs = juce::jmax (1, interval);
    startTimer (intervalMs);
}

void PacedTimer::stopPacedTimer()
{
    stopTimer();
}

void PacedTimer::pulse()
{
    if (! isTimerRunning())
        return;

    const int interval = intervalMs;
    const auto now = clock();

    // The time between pulses, so a tick is never more than half of it early or late.
    const int betweenPulses = pulsedBefore ? (int) juce::jmin<juce::uint32> (now - lastPulseMs.load(), (juce::uint32) interval) : 0;
    lastPulseMs = now;
    pulsedBefore = true;

    if ((int) (now - lastTickMs.load()) + betweenPulses / 2 >= interval)
        tickAt (now);

    // Pushes the countdown out; the tick may have stopped the timer. Started afresh, since JUCE
    // ignores a restart while the countdown it holds has not moved since the last one.
    if (isTimerRunning())
    {
        stopTimer();
        startTimer (2 * intervalMs);
    }
}

void PacedTimer::timerCallback()
{
    ++ownWakeUps;
    const auto now = clock();
    const int sinceLastPulse = (int) (now - lastPulseMs.load());

    // Woken between pulses that may still come: they keep the pace, unless none comes for
    // another interval.
    if (pulsedBefore && sinceLastPulse < intervalMs)
    {
        startTimer (intervalMs - sinceLastPulse);
        return;
    }

    tickAt (now);

    // Once an interval again, until pulses come back.
    if (isTimerRunning() && getTimerInterval() != intervalMs)
        startTimer (intervalMs);
}

void PacedTimer::tickAt (juce::uint32 nowMs)
{
    lastTickMs = nowMs;
    pacedTick();
}
} // namespace quarvex
