#pragma once

#include "ui/widgets/PostedRefresh.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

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
    bool isRefreshPending() const noexcept { return refresh.isPending(); }

private:
    juce::AudioProcessorParameter& parameter;
    PostedRefresh refresh;

    JUCE_DECLARE_NON_COPYABLE (ParameterRefreshListener)
};
} // namespace quarvex::ui::widgets
