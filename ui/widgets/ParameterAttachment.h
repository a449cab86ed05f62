#pragma once

#include "ui/widgets/PostedRefresh.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quarvex::ui::widgets
{
// The link between one parameter and a control, as juce::ParameterAttachment makes it, except
// in how a change of the parameter reaches the control: JUCE's posts a message from whatever
// thread changed the parameter, which on the audio thread takes the message queue's lock and
// may allocate. Here a change on the message thread reaches the control at once, and one from
// any other thread (host automation) only sets a flag that the display clock reads at its next
// tick. The control's own changes are written with host notification: one complete gesture, or
// the steps of a gesture the control opens and closes. Build and destroy it on the message
// thread; the parameter must outlive it.
class ParameterAttachment final : private juce::AudioProcessorParameter::Listener
{
public:
    // `apply` shows a plain value of the parameter on the control (message thread).
    ParameterAttachment (juce::RangedAudioParameter& parameter, std::function<void (float plainValue)> apply,
                         juce::UndoManager* undoManager);
    ~ParameterAttachment() override;

    // Shows the parameter's current value on the control.
    void sendInitialUpdate();

    // Each does nothing when the parameter holds the value already.
    void setValueAsCompleteGesture (float plainValue);
    void setValueAsPartOfGesture (float plainValue);

    // Starts a new undo transaction, then the parameter's change gesture.
    void beginGesture();
    void endGesture();

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void parameterValueChanged (int, float) override { refresh.runOrPost(); }
    void parameterGestureChanged (int, bool) override {}
    void setIfChanged (float plainValue, bool asCompleteGesture);

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* const undoManager;
    const std::function<void (float)> apply;
    PostedRefresh refresh;

    JUCE_DECLARE_NON_COPYABLE (ParameterAttachment)
};

// Sets a parameter in one complete change gesture (a click, a menu choice, a typed value), so
// that a host writing automation in touch mode records it. The value is clamped to 0..1.
void setNormalisedInOneGesture (juce::RangedAudioParameter& parameter, float normalised);
} // namespace quarvex::ui::widgets
