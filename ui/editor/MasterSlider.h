#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui
{
// The header's output-level slider: a thin horizontal track with a lime fill up to the value
// (linear in decibels) and a round thumb. A click never moves the thumb to the mouse: a drag
// moves the value relative to where it was. Alt-click or double-click sets the double-click
// value (−6 dB, the parameter's default once the header's attachment is made) at once, as one
// change gesture. Range and value come from the attachment. The header names it
// Header::MasterSlider.
class MasterSlider : public juce::Slider
{
public:
    MasterSlider();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // The value's position along the track, 0..1 (0 for an empty range).
    double valueProportion() const;

private:
    void setToDoubleClickValue();

    // Set by an Alt-press: its drag and release go nowhere (no drag of the slider starts).
    bool altPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSlider)
};
} // namespace quarvex::ui
