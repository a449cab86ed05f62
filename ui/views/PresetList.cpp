#include "ui/views/PresetList.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace quarvex::ui::views
{
namespace
{
// A wheel notch moves the wheel by about 0.2 (0.195 on Linux, 0.23 on Windows) and scrolls one
// row; the small steps of a high-resolution wheel add up until half a notch has gathered.
constexpr float wheelNotch = 0.2f;
constexpr float wheelStepThreshold = 0.1f;
// A trackpad's smooth movement scrolls a row per this much, about a row's height of travel.
constexpr float smoothWheelPerRow = 0.13f;

// The scroll indicator: a 3-px track 9 px right of the rows; presses reach it from 2 px right
// of the rows to the pane's edge.
constexpr int scrollTrackX = 585;
constexpr int scrollTrackWidth = 3;
constexpr int scrollStripX = 578;
constexpr int minimumThumbHeight = 24;
} // namespace

bool PresetList::SearchField::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) && ! key.getModifiers().isAnyModifierKeyDown())
        return false;

    return widgets::FocusCaretTextEditor::keyPressed (key);
}

PresetList::PresetList()
{
    searchField.setName ({});
    searchField.setPasswordCharacter (0);
    searchField.setTextToShowWhenEmpty (juce::String::fromUTF8 ("search presets\xe2\x80\xa6"), palette::textMuted);
    styleTextEditor (searchField, makeFont (FontRole::Body), palette::panel, palette::line, palette::accent,
                     palette::textPrimary, palette::accent.withAlpha ((juce::uint8) 76));
    searchField.setIndents (12, 8);
    // Return and Escape go on to the browser, which chooses the selected preset or closes.
    searchField.setEscapeAndReturnKeysConsumed (false);
    searchField.setTitle ("Search presets");
    searchField.onTextChange = [this]
    {
        if (onSearchChanged)
            onSearchChanged (searchField.getText());
    };
    addAndMakeVisible (searchField);

    sortButton.onClick = [this]
    {
        if (onSortToggle)
            onSortToggle();
    };
    addAndMakeVisible (sortButton);

    // A click on a row gives the list the keyboard focus (so Return loads, Up and Down move,
    // whatever had it before); clicks elsewhere in the pane leave the focus where it is.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Rectangle<int> PresetList::rowBounds (int row) const
{
    return { 24, rowTop (row), 552, rowHeight };
}

juce::Rectangle<int> PresetList::auditionBounds (int row) const
{
    return { 498, rowTop (row) + 20, 72, 25 };
}

int PresetList::rowAt (juce::Point<int> position) const
{
    if (entries.empty() || ! rowArea().contains (position))
        return -1;

    const int row = (position.y - rowAreaTop + scrollOffset) / rowHeight;
    return row < (int) entries.size() && rowBounds (row).contains (position) ? row : -1;
}

juce::Rectangle<int> PresetList::rowArea() const
{
    return { 0, rowAreaTop, getWidth(), juce::jmax (0, getHeight() - (rowAreaTop + bottomMargin)) };
}

int PresetList::maxScrollOffset() const
{
    return juce::jmax (0, rowHeight * (int) entries.size() - rowArea().getHeight());
}

void PresetList::setScrollOffset (int offset)
{
    offset = juce::jlimit (0, maxScrollOffset(), offset);

    if (offset == scrollOffset)
        return;

    scrollOffset = offset;
    repaint();
}

void PresetList::scrollToRow (int row)
{
    if (row < 0 || row >= (int) entries.size())
        return;

    const int y = rowHeight * row;
    const int visible = rowArea().getHeight();
    int offset = scrollOffset;

    if (y < offset)
        offset = y;
    else if (y + rowHeight > offset + visible)
        offset = y + rowHeight - visible;

    setScrollOffset (offset);
}

void PresetList::scrollByRows (int rows)
{
    if (rows == 0)
        return;

    // From the row at the top edge: the one there when scrolling on, the one partly hidden
    // above it when scrolling back.
    const int topRow = rows > 0 ? scrollOffset / rowHeight : (scrollOffset + rowHeight - 1) / rowHeight;
    setScrollOffset ((topRow + rows) * rowHeight);
}

juce::Rectangle<int> PresetList::scrollTrack() const
{
    const auto area = rowArea();
    return { scrollTrackX, area.getY(), scrollTrackWidth, area.getHeight() };
}

juce::Rectangle<int> PresetList::scrollThumb() const
{
    const int maxOffset = maxScrollOffset();

    if (maxOffset == 0)
        return {};

    const auto track = scrollTrack();
    const int content = rowHeight * (int) entries.size();
    const int height = juce::jlimit (juce::jmin (minimumThumbHeight, track.getHeight()), track.getHeight(),
                                     (int) ((juce::int64) track.getHeight() * track.getHeight() / content));
    const int travel = track.getHeight() - height;
    const int top = track.getY() + (int) ((juce::int64) travel * scrollOffset / maxOffset);
    return { track.getX(), top, track.getWidth(), height };
}

bool PresetList::inScrollStrip (juce::Point<int> position) const
{
    return position.x >= scrollStripX && rowArea().contains (position) && ! scrollThumb().isEmpty();
}

void PresetList::dragThumbTo (int thumbTop)
{
    const auto track = scrollTrack();
    const int travel = track.getHeight() - scrollThumb().getHeight();

    if (travel <= 0)
        return;

    const double proportion = juce::jlimit (0.0, 1.0, (double) (thumbTop - track.getY()) / (double) travel);
    setScrollOffset (juce::roundToInt (proportion * maxScrollOffset()));
}

void PresetList::setSortButtonText (const juce::String& text)
{
    sortButton.setButtonText (text);
    sortButton.setTitle (text);
    sortButton.repaint();
}

void PresetList::resized()
{
    searchField.setBounds (24, 32, 455, 36);
    sortButton.setBounds (487, 32, 89, 36);
    setScrollOffset (scrollOffset);
}

void PresetList::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);

    g.setColour (palette::line);
    g.fillRect (0, 68, getWidth(), 1);

    if (entries.empty())
    {
        g.setColour (palette::textMuted);
        g.setFont (makeFont (FontRole::Body));
        g.drawText ("No presets match the search.", 0, 108, getWidth(), juce::jmax (getHeight() - 108, 0),
                    juce::Justification::centredTop, true);
        return;
    }

    {
        // Rows are drawn inside the row area only: a row scrolled partly out of it is cut at
        // its edge, where presses stop reaching it too.
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (rowArea());

        for (int i = 0; i < (int) entries.size(); ++i)
            paintRow (g, i);
    }

    paintScrollIndicator (g);
}

void PresetList::paintScrollIndicator (juce::Graphics& g)
{
    const auto thumb = scrollThumb();

    if (thumb.isEmpty())
        return;

    g.setColour (palette::controlFill);
    g.fillRoundedRectangle (scrollTrack().toFloat(), 1.5f);
    g.setColour (hoverScroll || thumbGrab >= 0 ? palette::textMuted : palette::line);
    g.fillRoundedRectangle (thumb.toFloat(), 1.5f);
}

void PresetList::paintRow (juce::Graphics& g, int row)
{
    if (row < 0 || row >= (int) entries.size() || entries[(size_t) row] == nullptr)
        return;

    const auto& e = *entries[(size_t) row];
    const int top = rowTop (row);

    // Rows wholly outside the row area are skipped.
    if (const auto area = rowArea(); top + rowHeight <= area.getY() || top >= area.getBottom())
        return;

    const auto bounds = rowBounds (row);

    if (row == selectedIndex)
    {
        g.setColour (palette::accentWash);
        g.fillRect (bounds);
        g.setColour (palette::accentDim);
        g.drawRect (bounds, 1);
    }
    else if (row == hoverIndex)
    {
        g.setColour (palette::hoverWash);
        g.fillRect (bounds);
    }

    g.setColour (palette::textMuted);
    g.setFont (makeFont (FontRole::Label));
    g.drawText (juce::String::formatted ("%02d", row + 1), 40, top + 25, 24, 15, juce::Justification::centredLeft, true);

    g.setColour (e.available ? palette::textPrimary : palette::textSecondary);
    g.setFont (makeFont (FontRole::Body));
    g.drawText (e.displayName, 72, top + 16, 363, 18, juce::Justification::centredLeft, true);

    g.setColour (palette::textMuted);
    g.setFont (makeFont (FontRole::Caption));
    g.drawText (e.description, 72, top + 34, 363, 16, juce::Justification::centredLeft, true);

    if (e.flagship)
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (419.5f, (float) top + 23.5f, 62.0f, 19.0f, 2.0f, 1.0f);
        g.setFont (makeFont (FontRole::Label));
        g.drawText ("FLAGSHIP", 419, top + 23, 63, 20, juce::Justification::centred, true);
    }

    juce::Colour fill, border, text;

    if (row == auditionIndex)
    {
        fill = palette::accent.withAlpha ((juce::uint8) 46);
        border = palette::accent;
        text = palette::accent;
    }
    else if (row == hoverAuditionIndex)
    {
        fill = palette::controlFill.brighter (0.1f);
        border = palette::accent.withAlpha ((juce::uint8) 102);
        text = palette::textPrimary;
    }
    else
    {
        fill = palette::controlFill;
        border = palette::line;
        text = palette::textSecondary;
    }

    const auto box = auditionBounds (row);
    g.setColour (fill);
    g.fillRoundedRectangle (box.toFloat(), 2.0f);
    g.setColour (border);
    g.drawRoundedRectangle (498.5f, (float) top + 20.5f, 71.0f, 24.0f, 2.0f, 1.0f);
    g.setColour (text);
    g.setFont (makeFont (FontRole::Label));
    g.drawText ("AUDITION", box, juce::Justification::centred, true);
}

void PresetList::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.getPosition());
}

void PresetList::updateHover (juce::Point<int> position)
{
    const int r = rowAt (position);
    const int audition = (r >= 0 && inAuditionBox (r, position)) ? r : -1;
    const bool overIndicator = inScrollStrip (position);

    if (r != hoverIndex || audition != hoverAuditionIndex || overIndicator != hoverScroll)
    {
        hoverIndex = r;
        hoverAuditionIndex = audition;
        hoverScroll = overIndicator;
        repaint();
    }
}

void PresetList::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex == -1 && hoverAuditionIndex == -1 && ! hoverScroll)
        return;

    hoverIndex = -1;
    hoverAuditionIndex = -1;
    hoverScroll = false;
    repaint();
}

void PresetList::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();

    if (inScrollStrip (position))
    {
        // On the thumb it is picked up where it was pressed; on the track it jumps to centre there.
        const auto thumb = scrollThumb();
        thumbGrab = thumb.getY() <= position.y && position.y < thumb.getBottom() ? position.y - thumb.getY()
                                                                                 : thumb.getHeight() / 2;
        dragThumbTo (position.y - thumbGrab);
        repaint();
        return;
    }

    const int r = rowAt (position);

    if (r == -1)
        return;

    grabKeyboardFocus();

    if (! inAuditionBox (r, position))
    {
        if (r == selectedIndex)
            return;

        selectedIndex = r;
        repaint();

        if (onSelect)
            onSelect (r);

        return;
    }

    // A click on the auditioned row's box clears the mark but still reports, so the preset
    // loads again.
    auditionIndex = (auditionIndex == r) ? -1 : r;
    repaint();

    if (onAudition)
        onAudition (r);
}

void PresetList::mouseDrag (const juce::MouseEvent& e)
{
    if (thumbGrab >= 0)
        dragThumbTo (e.getPosition().y - thumbGrab);
}

void PresetList::mouseUp (const juce::MouseEvent& e)
{
    if (thumbGrab < 0)
        return;

    thumbGrab = -1;
    updateHover (e.getPosition());
    repaint();
}

void PresetList::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (maxScrollOffset() == 0 || wheel.deltaY == 0.0f)
        return;

    // A turn the other way starts afresh.
    if ((pendingWheel > 0.0f) != (wheel.deltaY > 0.0f))
        pendingWheel = 0.0f;

    pendingWheel += wheel.deltaY;
    int rows = 0;

    if (wheel.isSmooth)
    {
        rows = (int) (pendingWheel / smoothWheelPerRow);
        pendingWheel -= (float) rows * smoothWheelPerRow;
    }
    else if (std::abs (pendingWheel) >= wheelStepThreshold)
    {
        const int notches = juce::jmax (1, juce::roundToInt (std::abs (pendingWheel) / wheelNotch));
        rows = pendingWheel > 0.0f ? notches : -notches;
        pendingWheel = 0.0f;
    }

    if (rows == 0)
        return;

    // The wheel turned away from the user (a positive delta) brings earlier rows into view.
    scrollByRows (-rows);
    updateHover (e.getPosition());
}

void PresetList::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const int r = rowAt (position);

    if (r == -1 || inAuditionBox (r, position))
        return;

    if (onActivate)
        onActivate (r);
}

juce::MouseCursor PresetList::getMouseCursor()
{
    return rowAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor (juce::MouseCursor::PointingHandCursor)
                                             : juce::MouseCursor (juce::MouseCursor::NormalCursor);
}
} // namespace quarvex::ui::views
