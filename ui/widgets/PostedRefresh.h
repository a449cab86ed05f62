#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace quarvex::ui::widgets
{
// Carries a refresh of a component from any thread (a parameter listener called by host
// automation on the audio thread) to the message thread: post() only sets a flag and, when no
// refresh is pending yet, posts one call; the call clears the flag and runs the refresh, or
// does nothing once the component or this object is gone. Build it on the message thread, as a
// member of the component it refreshes or of something that component owns.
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

    // A posted call also checks that this object is still there: an owner may replace the
    // object (binding another parameter) while a call is on its way. Made here, on the
    // message thread; post() only copies it.
    JUCE_DECLARE_WEAK_REFERENCEABLE (PostedRefresh)
    const juce::WeakReference<PostedRefresh> self { this };

    JUCE_DECLARE_NON_COPYABLE (PostedRefresh)
};
} // namespace quarvex::ui::widgets
