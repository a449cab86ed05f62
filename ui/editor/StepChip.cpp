/*
 * Gives the header's octave step chip a fixed 28 x 28 size, keyboard focus, a pointing-hand cursor
 * and a title taken from its text, and paints it with the shared header chip look.
 */
#include "ui/editor/StepChip.h"

#include "ui/editor/SettingsButton.h"
#include "ui/lookandfeel/FontRoles.h"

namespace quarvex::ui
{
StepChip::StepChip (const juce::String& text)
    : juce::Button (text)
{
    setButtonText (text);
    setSize (28, 28);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Any text other than "+1", "−1" included, gets the octave-down title.
    setTitle (text == "+1" ? "Octave up" : "Octave down");
}

void StepChip::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The chip is painted first, and the colour it returns is the one the label text is drawn in.
    g.setColour (paintHeaderButtonChip (g, *this, highlighted, down));
    g.setFont (makeFont (FontRole::Label));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace quarvex::ui
