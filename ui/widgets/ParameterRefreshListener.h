#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace quarvex::ui::widgets
{
// Keeps a component in step with one parameter. The parameter may call it on any thread (host
// automation arrives on the audio thread), so it does no work there: it posts the refresh to
// the message thread and returns, with at most one refresh posted at a time however often the
// parameter changes. The posted refresh runs only while the component still exists. Gesture
// notifications are ignored.
//
// Build it on the message thread, as a member of the component it refreshes (or of something
// that component owns), so that it lives exactly as long as the component; the component
// reference is taken here, never on the calling thread. The parameter must outlive it.
class ParameterRefreshListener final : public juce::AudioProcessorParameter::Listener
{
public:
    ParameterRefreshListener (juce::AudioProcessorParameter& parameter, juce::Component& owner, std::function<void()> refresh);
    ~ParameterRefreshListener() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Whether a refresh has been posted and has not run yet.
    bool isRefreshPending() const noexcept { return posted.load(); }

private:
    void runPostedRefresh();

    juce::AudioProcessorParameter& parameter;
    const juce::Component::SafePointer<juce::Component> owner;
    const std::function<void()> refresh;
    std::atomic<bool> posted { false };

    // A posted refresh also checks that the listener itself is still there: an owner may
    // replace its listeners (binding another parameter) while a refresh is on its way.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterRefreshListener)
    const juce::WeakReference<ParameterRefreshListener> self { this };

    JUCE_DECLARE_NON_COPYABLE (ParameterRefreshListener)
};
} // namespace quarvex::ui::widgets
