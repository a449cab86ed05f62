#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace quarvex
{
// A message-thread timer that something which wakes the message thread regularly anyway (an
// open window's display refresh) can pace. Each pulse ticks when an interval has passed (to
// within half the time between pulses). While pulses come less than an interval apart, every
// tick comes from a pulse: the timer never ticks by itself, and at a display's refresh rates
// (50 Hz and more) it does not even wake. When the pulses stop (the window is closed or
// hidden), the timer ticks by itself again one to two intervals after the last pulse, and
// then once an interval.
//
// (Each pulse starts the timer's own countdown afresh at two intervals. JUCE's timer thread
// counts the time since it last looked at its timers, which is up to the time since the pulse
// before, against a countdown started in between; one interval would leave the timer firing
// just before the next pulse whenever pulses come about half an interval apart.)
class PacedTimer : private juce::Timer
{
public:
    // The clock gives milliseconds that only ever increase, wrapping like
    // juce::Time::getMillisecondCounter, which is the default.
    using Clock = std::function<juce::uint32()>;

    PacedTimer() = default;
    explicit PacedTimer (Clock clockToUse);
    ~PacedTimer() override;

    void startPacedTimer (int interval);
    void stopPacedTimer();
    bool isPacedTimerRunning() const noexcept { return isTimerRunning(); }

    // Message thread. Does nothing while the timer is stopped. Start and stop may be called on
    // any thread, as with a juce::Timer.
    void pulse();

    // How often the timer's own countdown has run out (whether it ticked or not): the wake-ups
    // it costs beyond the pulses.
    int getOwnWakeUps() const noexcept { return ownWakeUps; }

protected:
    // Called on the message thread, about once an interval.
    virtual void pacedTick() = 0;

private:
    void timerCallback() final;
    void tickAt (juce::uint32 nowMs);

    const Clock clock { [] { return juce::Time::getMillisecondCounter(); } };

    std::atomic<int> intervalMs { 0 };

    // Atomic because the timer may be started on another thread than the one that pulses it.
    std::atomic<juce::uint32> lastTickMs { 0 };
    std::atomic<juce::uint32> lastPulseMs { 0 };
    std::atomic<bool> pulsedBefore { false };
    std::atomic<int> ownWakeUps { 0 };

    JUCE_DECLARE_NON_COPYABLE (PacedTimer)
};
} // namespace quarvex
