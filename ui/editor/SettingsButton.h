#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui
{
// The header's gear: a 28 x 28 chip with a drawn gear that opens the settings panel (the
// header sets onClick). The header names it Header::SettingsButton.
class SettingsButton : public juce::Button
{
public:
    SettingsButton();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsButton)
};

// The chip behind a header button (never toggled; focused while the button has the keyboard
// focus; disabled when it or a parent is), and the colour of its glyph or text: disabled,
// primary under the mouse, else secondary.
juce::Colour paintHeaderButtonChip (juce::Graphics& g, juce::Button& button, bool highlighted, bool down);
} // namespace quarvex::ui
