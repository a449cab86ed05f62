#include "ui/widgets/SliderAttachment.h"

namespace quarvex::ui::widgets
{
SliderAttachment::SliderAttachment (juce::RangedAudioParameter& parameterToUse, juce::Slider& slider, juce::UndoManager* undoManager)
    : parameter (&parameterToUse),
      boundSlider (&slider),
      attachment (std::make_unique<juce::SliderParameterAttachment> (parameterToUse, slider, undoManager))
{
    slider.addListener (this);
}

SliderAttachment::~SliderAttachment()
{
    if (boundSlider == nullptr)
        return;

    boundSlider->removeListener (this);
    attachment.reset();

    if (dragging && parameter != nullptr)
        parameter->endChangeGesture();
}

std::unique_ptr<SliderAttachment> attachSliderToParameter (juce::AudioProcessorValueTreeState& tree,
                                                           const juce::String& parameterId,
                                                           juce::Slider& slider)
{
    // Looked up here rather than through juce::AudioProcessorValueTreeState::SliderAttachment,
    // which asserts on an unknown id.
    if (auto* parameter = tree.getParameter (parameterId))
        return std::make_unique<SliderAttachment> (*parameter, slider, tree.undoManager);

    return std::make_unique<SliderAttachment>();
}
} // namespace quarvex::ui::widgets
