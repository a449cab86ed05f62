#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::views
{
// A chip-style button with its text in capitals in the Label role (the browser's sort button).
class HairBorderButton final : public juce::Button
{
public:
    explicit HairBorderButton (const juce::String& text);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Space presses it; Return goes on to the browser.
    bool keyPressed (const juce::KeyPress& key) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HairBorderButton)
};
} // namespace quarvex::ui::views
