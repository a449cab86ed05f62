/*
 * Draws and drives the header's output slider: a JUCE linear slider whose clicks never jump the
 * thumb, with Alt-press and double-click both setting the double-click return value through
 * setToDoubleClickValue.
 */
#include "ui/editor/MasterSlider.h"

#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui
{
MasterSlider::MasterSlider()
    : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
    setSliderSnapsToMousePosition (false);
    // −6 is the value that Alt-click and double-click restore.
    setDoubleClickReturnValue (true, -6.0, juce::ModifierKeys::altModifier);
}

double MasterSlider::valueProportion() const
{
    const auto span = getMaximum() - getMinimum();

    // The negated test also catches a NaN span, so an empty or unset range gives 0.
    if (! (span > 0.0))
        return 0.0;

    // E.g. a range of 0..10 with a value of 2.5 gives 0.25; values outside the range clamp to 0 or
    // 1.
    return juce::jlimit (0.0, 1.0, (getValue() - getMinimum()) / span);
}

void MasterSlider::setToDoubleClickValue()
{
    // One gesture: the attachment hears a drag start and end around the change.
    const ScopedDragNotification gesture (*this);
    setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
}

void MasterSlider::mouseDown (const juce::MouseEvent& e)
{
    // Stored so that the drag and release of an Alt-press are swallowed; any other press clears
    // it.
    altPressed = e.mods.isAltDown();

    if (altPressed)
    {
        setToDoubleClickValue();
        return;
    }

    juce::Slider::mouseDown (e);
}

void MasterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! altPressed)
        juce::Slider::mouseDrag (e);
}

void MasterSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! altPressed)
        juce::Slider::mouseUp (e);
}

void MasterSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    setToDoubleClickValue();
}

void MasterSlider::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float t = (float) valueProportion();
    const float midY = h * 0.5f;

    g.setColour (palette::controlFill);
    g.fillRoundedRectangle (0.0f, midY - 2.0f, w, 4.0f, 2.0f);

    g.setColour (palette::accent);
    g.fillRoundedRectangle (0.0f, midY - 2.0f, juce::jmax (w * t, 0.0f), 4.0f, 2.0f);

    // The thumb centre clamps to 0..w, so at either end half the 10 px thumb lies outside the
    // slider's bounds.
    const float x = juce::jlimit (0.0f, juce::jmax (w, 0.0f), w * t);
    g.setColour (palette::textPrimary);
    g.fillEllipse (x - 5.0f, midY - 5.0f, 10.0f, 10.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (palette::focus);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f, 2.0f);
    }
}
} // namespace quarvex::ui
