#pragma once

#include "core/MessageTick.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace quarvex::ui::widgets
{
// Carries a refresh of a component from any thread (a parameter listener called by host
// automation on the audio thread) to the message thread without touching the message queue:
// post() only sets a flag, which the shared display clock (MessageTick) reads at its next
// tick on the message thread, and then runs the refresh once however often it was posted.
// Posting never allocates, locks or waits, so it is safe on the audio thread. A refresh still
// pending when this object goes never runs. Build and destroy it on the message thread (or on
// another thread holding its lock), as a member of the component it refreshes or of something
// that component owns.
class PostedRefresh final : private quarvex::MessageTick::Client
{
public:
    explicit PostedRefresh (std::function<void()> refresh);
    ~PostedRefresh() override;

    // Any thread: the refresh runs at the clock's next tick.
    void post() noexcept;

    // On the message thread (the one there was when this object was built) the refresh runs
    // at once; on any other thread it is posted.
    void runOrPost();

    bool isPending() const noexcept { return pending.load(); }

private:
    void timerCallback() override;

    const std::function<void()> refresh;
    const juce::Thread::ThreadID messageThread;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (PostedRefresh)
};
} // namespace quarvex::ui::widgets
