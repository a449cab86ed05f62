#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace quarvex::ui::widgets
{
// Carries a refresh of a component from any thread (a parameter listener called by host
// automation on the audio thread) to the message thread: post() only sets a flag and, when no
// refresh is pending yet, posts one call; the call clears the flag and runs the refresh, or
// does nothing once the component is gone. Build it on the message thread, as a member of the
// component it refreshes (it must not outlive that component).
class PostedRefresh
{
public:
    PostedRefresh (juce::Component& owner, std::function<void()> refresh);

    // Any thread.
    void post();

    bool isPending() const noexcept { return pending.load(); }

private:
    const juce::Component::SafePointer<juce::Component> owner;
    const std::function<void()> refresh;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE (PostedRefresh)
};
} // namespace quarvex::ui::widgets
