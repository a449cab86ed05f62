#include "ui/widgets/SliderAttachment.h"

namespace quarvex::ui::widgets
{
namespace
{
// The parameter's range for the slider, its ends following the slider's (as JUCE's slider
// attachment makes it, so that a slider whose range is narrowed later still maps right).
juce::NormalisableRange<double> sliderRange (const juce::NormalisableRange<float>& parameterRange)
{
    const auto withEnds = [parameterRange] (double start, double end)
    {
        auto range = parameterRange;
        range.start = (float) start;
        range.end = (float) end;
        return range;
    };

    juce::NormalisableRange<double> range { (double) parameterRange.start, (double) parameterRange.end,
                                            [withEnds] (double start, double end, double normalised)
                                            { return (double) withEnds (start, end).convertFrom0to1 ((float) normalised); },
                                            [withEnds] (double start, double end, double plain)
                                            { return (double) withEnds (start, end).convertTo0to1 ((float) plain); },
                                            [withEnds] (double start, double end, double plain)
                                            { return (double) withEnds (start, end).snapToLegalValue ((float) plain); } };
    range.interval = parameterRange.interval;
    range.skew = parameterRange.skew;
    range.symmetricSkew = parameterRange.symmetricSkew;
    return range;
}
} // namespace

SliderAttachment::SliderAttachment (juce::RangedAudioParameter& parameterToUse, juce::Slider& slider, juce::UndoManager* undoManager)
    : parameter (&parameterToUse),
      boundSlider (&slider)
{
    auto& p = parameterToUse;
    slider.valueFromTextFunction = [&p] (const juce::String& text) { return (double) p.convertFrom0to1 (p.getValueForText (text)); };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));
    slider.setNormalisableRange (sliderRange (p.getNormalisableRange()));

    attachment = std::make_unique<ParameterAttachment> (p, [this] (float value) { showValue (value); }, undoManager);
    attachment->sendInitialUpdate();
    slider.valueChanged();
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

void SliderAttachment::showValue (float plainValue)
{
    const juce::ScopedValueSetter<bool> showing (showingValue, true);
    boundSlider->setValue (plainValue, juce::sendNotificationSync);
}

void SliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (showingValue)
        return;

    attachment->setValueAsPartOfGesture ((float) boundSlider->getValue());

    // The slider holds what the parameter shows, also when the parameter held the value's
    // position already (a float position stands for a span of plain values) and so told
    // nobody: the texts made from the slider's value then read as the parameter's value.
    attachment->sendInitialUpdate();
}

void SliderAttachment::sliderDragStarted (juce::Slider*)
{
    dragging = true;
    attachment->beginGesture();
}

void SliderAttachment::sliderDragEnded (juce::Slider*)
{
    dragging = false;
    attachment->endGesture();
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
