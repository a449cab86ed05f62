#pragma once

#include "ui/widgets/PostedRefresh.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quarvex::ui::widgets
{
// Keeps a component in step with one parameter. The parameter may call it on any thread (host
// automation arrives on the audio thread), so it does no work there: it only flags the
// refresh, which the display clock runs on the message thread at its next tick, once however
// often the parameter changed. Gesture notifications are ignored.
//
// Build it on the message thread, as a member of the component it refreshes (or of something
// that component owns), so that it lives exactly as long as the component. The parameter
// must outlive it.
class ParameterRefreshListener final : public juce::AudioProcessorParameter::Listener
{
public:
    ParameterRefreshListener (juce::AudioProcessorParameter& parameter, std::function<void()> refresh);
    ~ParameterRefreshListener() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    // Whether a refresh is waiting for the next tick.
    bool isRefreshPending() const noexcept { return refresh.isPending(); }

private:
    juce::AudioProcessorParameter& parameter;
    PostedRefresh refresh;

    JUCE_DECLARE_NON_COPYABLE (ParameterRefreshListener)
};
} // namespace quarvex::ui::widgets
