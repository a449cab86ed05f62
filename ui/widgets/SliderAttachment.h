#pragma once

#include "ui/widgets/ParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quarvex::ui::widgets
{
// A slider bound to one parameter of the processor's parameter tree (range, value, texts and
// gestures as JUCE's SliderParameterAttachment binds them), or an attachment that holds
// nothing when the parameter was not found: the slider then stays unbound. A change of the
// parameter on the message thread moves the slider at once; one from another thread (host
// automation) at the display clock's next tick, and the audio thread only sets a flag (see
// ParameterAttachment). Keep it for as long as the slider lives and destroy it before the
// slider. Message thread only.
class SliderAttachment : private juce::Slider::Listener
{
public:
    SliderAttachment() = default;
    SliderAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider, juce::UndoManager* undoManager);
    // Ends a gesture the slider's drag opened, so a control destroyed mid-drag leaves none open.
    ~SliderAttachment() override;

    // Whether a parameter is bound.
    bool isAttached() const noexcept { return attachment != nullptr; }

    // The bound parameter, or null.
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void showValue (float plainValue);

    juce::RangedAudioParameter* parameter = nullptr;
    juce::Slider* boundSlider = nullptr;
    bool dragging = false;
    bool showingValue = false; // the slider moves to the parameter's value: nothing to write back
    std::unique_ptr<ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
};

// Binds the slider to the tree's parameter with this id, using the tree's undo manager.
// Never null; for an id that names no parameter the attachment holds nothing (no assertion,
// nothing reported) and the slider is left as it was.
std::unique_ptr<SliderAttachment> attachSliderToParameter (juce::AudioProcessorValueTreeState& tree,
                                                           const juce::String& parameterId,
                                                           juce::Slider& slider);
} // namespace quarvex::ui::widgets
