#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::views
{
// The favourite toggle of the browser's detail panel: a five-pointed star on a chip, filled
// in the accent colour while toggled, outlined otherwise. A click toggles it; the browser
// then sets the state to the stored favourite value.
class StarButton final : public juce::Button
{
public:
    StarButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Space presses it; Return goes on to the browser.
    bool keyPressed (const juce::KeyPress& key) override;

    // The star's outline, centred in an area of the given size (outer radius 10, inner 4).
    static juce::Path starPath (float width, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StarButton)
};
} // namespace quarvex::ui::views
