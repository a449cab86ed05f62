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

void PacedTimer::startPacedTimer (int intervalMs)
{
    lastTickMs = clock();
    pulsedBefore = false;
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

    const int intervalMs = getTimerInterval();
    const auto now = clock();

    // The time between pulses, so a tick is never more than half of it early or late.
    const int betweenPulses = pulsedBefore ? (int) juce::jmin<juce::uint32> (now - lastPulseMs.load(), (juce::uint32) intervalMs) : 0;
    lastPulseMs = now;
    pulsedBefore = true;

    if ((int) (now - lastTickMs.load()) + betweenPulses / 2 >= intervalMs)
        tickAt (now);

    // Restarting pushes the countdown out; the tick may have stopped the timer.
    if (isTimerRunning())
        startTimer (getTimerInterval());
}

void PacedTimer::timerCallback()
{
    tickAt (clock());
}

void PacedTimer::tickAt (juce::uint32 nowMs)
{
    lastTickMs = nowMs;
    pacedTick();
}
} // namespace quarvex
