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
// The rows scroll under the mouse wheel by whole rows; a thin indicator at the right shows
// (and, dragged, moves) the part of a list longer than the pane that is in view.
// A click on a row gives the list the keyboard focus; the list handles no key itself, so
// Return, Up and Down go on to the browser.
class PresetList final : public juce::Component
{
public:
    // The search field. Up and Down are left to the browser, which moves the selection; the
    // field has only one line for them to move in.
    class SearchField final : public widgets::FocusCaretTextEditor
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;
    };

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

    SearchField searchField;
    HairBorderButton sortButton { juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z") };

    static constexpr int rowHeight = 66;
    static constexpr int rowAreaTop = 84;
    static constexpr int bottomMargin = 32;

    // Row i: (24, 84 + 66 i - scrollOffset, 552, 66); its AUDITION box (498, top + 20, 72, 25).
    juce::Rectangle<int> rowBounds (int row) const;
    juce::Rectangle<int> auditionBounds (int row) const;

    // The row drawn under the point: -1 outside the visible row area (y from 84 to h - 32,
    // where the rows are clipped) or where no row is.
    int rowAt (juce::Point<int> position) const;

    // The visible row area, h - 116 pixels high, and the largest offset: the last row's bottom
    // at the area's bottom (0 when every row fits).
    juce::Rectangle<int> rowArea() const;
    int maxScrollOffset() const;

    // Sets the offset, kept between 0 and maxScrollOffset; repaints on a change.
    void setScrollOffset (int offset);
    // Scrolls just enough for the row to lie wholly inside the visible row area.
    void scrollToRow (int row);
    // Scrolls by whole rows (positive: towards the end), so that a row starts at the top of
    // the area unless the end of the list is reached.
    void scrollByRows (int rows);

    // The scroll indicator: its track along the right edge of the row area, and its thumb
    // (empty when every row fits, and then nothing is drawn).
    juce::Rectangle<int> scrollTrack() const;
    juce::Rectangle<int> scrollThumb() const;

    void setSortButtonText (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void paintRow (juce::Graphics& g, int row);
    void resized() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;

private:
    int rowTop (int row) const { return rowAreaTop + rowHeight * row - scrollOffset; }
    bool inAuditionBox (int row, juce::Point<int> position) const { return auditionBounds (row).contains (position); }
    // The strip along the right edge where presses reach the scroll indicator.
    bool inScrollStrip (juce::Point<int> position) const;
    void updateHover (juce::Point<int> position);
    void dragThumbTo (int thumbTop);
    void paintScrollIndicator (juce::Graphics& g);

    // Wheel movement not yet turned into whole rows.
    float pendingWheel = 0.0f;
    // While the indicator is dragged: the press's distance from the thumb's top (else -1).
    int thumbGrab = -1;
    bool hoverScroll = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetList)
};
} // namespace quarvex::ui::views
