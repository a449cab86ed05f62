#pragma once

#include "ui/views/SidebarCategory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quarvex::ui::views
{
// The browser's left pane, 220 x 620: the caption "CATEGORY" and one row per category with
// its name and count. It shows the selection and the hovered row and reports a click on
// another row; the browser owns the model and fills in the rows.
class Sidebar final : public juce::Component
{
public:
    Sidebar() = default;

    std::function<void (int row)> onSelect;   // after a click selected another row

    std::vector<SidebarCategory> categories;
    int selectedRow = 0;
    int hoverRow = -1;

    // Row i: (24, 84 + 35 i, 172, 35). Rows never scroll.
    static juce::Rectangle<int> rowBounds (int row);

    // The row whose hit area holds the point, else -1.
    int rowAt (juce::Point<int> position) const;

    void paint (juce::Graphics& g) override;
    void paintRow (juce::Graphics& g, int row);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sidebar)
};

// A pane caption: the text in capitals in the Label role, left-aligned and vertically
// centred, with an ellipsis when it does not fit.
void paintSectionCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour);
} // namespace quarvex::ui::views
