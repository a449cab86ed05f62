#pragma once

#include "core/PresetCatalogue.h"
#include "ui/views/HairBorderButton.h"
#include "ui/widgets/FocusCaretTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quarvex::ui::views
{
// The browser's middle pane, 600 x 620: a search field and a sort button, then one 66-px row
// per shown preset with its position, name, description, a FLAGSHIP badge and an AUDITION
// box. It draws the rows the browser gives it, tracks the mouse and reports clicks, double
// clicks, audition clicks, search edits and the sort button; the browser decides what they do.
class PresetList final : public juce::Component
{
public:
    PresetList();

    std::function<void (int row)> onSelect;     // a single click selected another row
    std::function<void (int row)> onActivate;   // a double click on a row, outside its AUDITION box
    std::function<void (int row)> onAudition;   // a click in a row's AUDITION box

    std::vector<const presets::CatalogueEntry*> entries;
    int selectedIndex = -1;
    int auditionIndex = -1;
    int hoverAuditionIndex = -1;
    int hoverIndex = -1;
    int scrollOffset = 0;   // pixels the rows are scrolled up, never below 0

    std::function<void (const juce::String& text)> onSearchChanged;   // every edit, with the whole text
    std::function<void()> onSortToggle;

    widgets::FocusCaretTextEditor searchField;
    HairBorderButton sortButton { juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z") };

    static constexpr int rowHeight = 66;
    static constexpr int rowAreaTop = 84;
    static constexpr int bottomMargin = 32;

    // Row i: (24, 84 + 66 i - scrollOffset, 552, 66); its AUDITION box (498, top + 20, 72, 25).
    juce::Rectangle<int> rowBounds (int row) const;
    juce::Rectangle<int> auditionBounds (int row) const;

    // -1 when the list is empty; else the first row whose bounds hold the point (the visible
    // row area is not looked at), else -1.
    int rowAt (juce::Point<int> position) const;

    // Scrolls just enough for the row to lie wholly inside the visible row area.
    void scrollToRow (int row);

    void setSortButtonText (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void paintRow (juce::Graphics& g, int row);
    void resized() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;

private:
    int rowTop (int row) const { return rowAreaTop + rowHeight * row - scrollOffset; }
    bool inAuditionBox (int row, juce::Point<int> position) const { return auditionBounds (row).contains (position); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetList)
};
} // namespace quarvex::ui::views
