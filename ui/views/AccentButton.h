#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::views
{
// A filled accent button with its text in capitals in the Heading role (the browser's LOAD).
class AccentButton final : public juce::Button
{
public:
    explicit AccentButton (const juce::String& text);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccentButton)
};
} // namespace quarvex::ui::views
