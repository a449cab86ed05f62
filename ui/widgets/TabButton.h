#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::widgets
{
// A labelled toggle button drawn as a chip: 96 x 56, clicking toggles it, no radio group,
// wants the keyboard focus, pointing-hand cursor, accessible title = its name. The text is
// drawn in capitals in the Heading role. Owners set size, toggle state and click handling.
class TabButton : public juce::Button
{
public:
    explicit TabButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabButton)
};
} // namespace quarvex::ui::widgets
