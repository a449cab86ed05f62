#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace quarvex
{
// A message-thread timer that something which wakes the message thread regularly anyway (an
// open window's display refresh) can pace. Each pulse ticks when an interval has passed (to
// within half the time between pulses) and pushes the timer's own countdown a whole interval
// out, so while pulses come the timer never fires by itself and adds no wake-ups of its own.
// When the pulses stop (the window is closed or hidden), the timer ticks by itself again
// within one interval.
class PacedTimer : private juce::Timer
{
public:
    // The clock gives milliseconds that only ever increase, wrapping like
    // juce::Time::getMillisecondCounter, which is the default.
    using Clock = std::function<juce::uint32()>;

    PacedTimer() = default;
    explicit PacedTimer (Clock clockToUse);
    ~PacedTimer() override;

    void startPacedTimer (int intervalMs);
    void stopPacedTimer();
    bool isPacedTimerRunning() const noexcept { return isTimerRunning(); }

    // Message thread. Does nothing while the timer is stopped. Start and stop may be called on
    // any thread, as with a juce::Timer.
    void pulse();

protected:
    // Called on the message thread, about once an interval.
    virtual void pacedTick() = 0;

private:
    void timerCallback() final;
    void tickAt (juce::uint32 nowMs);

    const Clock clock { [] { return juce::Time::getMillisecondCounter(); } };

    // Atomic because the timer may be started on another thread than the one that pulses it.
    std::atomic<juce::uint32> lastTickMs { 0 };
    std::atomic<juce::uint32> lastPulseMs { 0 };
    std::atomic<bool> pulsedBefore { false };

    JUCE_DECLARE_NON_COPYABLE (PacedTimer)
};
} // namespace quarvex
