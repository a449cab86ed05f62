#pragma once

#include "core/PacedTimer.h"

#include <juce_events/juce_events.h>

namespace quarvex
{
// One clock for everything that runs periodically on the message thread: the processor's
// hand-off of learned controller values, and the editor's displays and controls that poll
// their parameters or animate. 30 ticks a second, shared by the whole process, so a plug-in
// with its window open wakes its host once per tick instead of once per timer; an open editor
// paces it with its display refresh, so then it wakes nothing of its own.
class MessageTick final : private PacedTimer
{
public:
    // Something that ticks while it lives. Ticks are delivered on the message thread. Make and
    // destroy a client on the message thread, or on another thread holding a
    // juce::MessageManagerLock: a client joins the ticks in this base's constructor, before the
    // class built on it exists, and leaves them in this base's destructor, after that class is
    // gone, so a tick on the message thread meanwhile would call it half made or half destroyed
    // (a pure virtual call, or a call into freed members).
    class Client
    {
    public:
        Client();
        virtual ~Client();

        // Called on every tick.
        virtual void timerCallback() = 0;

    private:
        juce::SharedResourcePointer<MessageTick> tick;

        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    static constexpr int intervalMs = 33;

    MessageTick() = default;
    ~MessageTick() override { stopPacedTimer(); }

    // From an open window's display refresh, on the message thread.
    using PacedTimer::pulse;

    // Ticks every client now, on the message thread, without waiting for the clock (which
    // keeps its own pace): how a test brings about the next tick.
    void tickNow() { pacedTick(); }

private:
    void add (Client& client);
    void remove (Client& client);
    void pacedTick() override;

    juce::CriticalSection lock;
    juce::Array<Client*> clients;
    int iterationIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (MessageTick)
};
} // namespace quarvex
