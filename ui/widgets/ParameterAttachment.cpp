/*
 * Ties one parameter to a control in both directions. Writes from the control go through
 * setIfChanged, which converts the plain value to 0..1 and wraps a complete gesture in
 * beginGesture and endGesture. Changes of the parameter reach the control through the
 * PostedRefresh member, whose refresh is sendInitialUpdate, so each one ends in apply with the
 * plain value.
 */
#include "ui/widgets/ParameterAttachment.h"

namespace quarvex::ui::widgets
{
ParameterAttachment::ParameterAttachment (juce::RangedAudioParameter& parameterToUse, std::function<void (float)> applyToControl,
                                          juce::UndoManager* undoManagerToUse)
    : parameter (parameterToUse),
      undoManager (undoManagerToUse),
      apply (std::move (applyToControl)),
      refresh ([this] { sendInitialUpdate(); })
{
    // Nothing reaches the control until the owner calls sendInitialUpdate.
    parameter.addListener (this);
}

ParameterAttachment::~ParameterAttachment()
{
    parameter.removeListener (this);
}

void ParameterAttachment::sendInitialUpdate()
{
    if (apply)
        apply (parameter.convertFrom0to1 (parameter.getValue()));
}

void ParameterAttachment::setValueAsCompleteGesture (float plainValue)
{
    setIfChanged (plainValue, true);
}

void ParameterAttachment::setValueAsPartOfGesture (float plainValue)
{
    setIfChanged (plainValue, false);
}

void ParameterAttachment::setIfChanged (float plainValue, bool asCompleteGesture)
{
    const float normalised = parameter.convertTo0to1 (plainValue);

    // An exact float comparison: writing the value the parameter already holds opens no gesture
    // and no undo transaction.
    if (parameter.getValue() == normalised)
        return;

    if (asCompleteGesture)
        beginGesture();

    parameter.setValueNotifyingHost (normalised);

    if (asCompleteGesture)
        endGesture();
}

void ParameterAttachment::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    parameter.beginChangeGesture();
}

void ParameterAttachment::endGesture()
{
    parameter.endChangeGesture();
}

void setNormalisedInOneGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    // Unlike setIfChanged, this writes even an unchanged value, and an input of 1.3 is written as
    // 1.0.
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    parameter.endChangeGesture();
}
} // namespace quarvex::ui::widgets
