/*
 * Paints the category pane and turns pointer movement and clicks into hover and selection state.
 * Every row position comes from rowBounds, so paint, paintRow, rowAt and the cursor all agree on
 * where a row is. The mouse handlers change only hoverRow and selectedRow, and each change is
 * followed by a repaint. A click on a new row stores the selection before onSelect runs.
 */
#include "ui/views/Sidebar.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui::views
{
namespace
{
// Rows start at x 24, with the first at y 84; each is 172 wide and 35 tall, and they stack with no
// gap.
constexpr int rowX = 24;
constexpr int rowTop = 84;
constexpr int rowWidth = 172;
constexpr int rowHeight = 35;
} // namespace

void paintSectionCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (makeFont (FontRole::Label));
    g.drawText (text.toUpperCase(), area, juce::Justification::centredLeft, true);
}

juce::Rectangle<int> Sidebar::rowBounds (int row)
{
    // For example, row 2 has y 84 + 35 * 2 = 154, giving (24, 154, 172, 35).
    return { rowX, rowTop + rowHeight * row, rowWidth, rowHeight };
}

int Sidebar::rowAt (juce::Point<int> position) const
{
    // Only rows that exist are tested, so a point below the last row, or any point when there are
    // no categories, gives -1.
    for (int i = 0; i < (int) categories.size(); ++i)
        if (rowBounds (i).contains (position))
            return i;

    return -1;
}

void Sidebar::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    // The caption band runs from y 42 to 58, above the divider drawn at y 68.
    paintSectionCaption (g, { 24, 42, 172, 16 }, "CATEGORY", palette::textMuted);

    g.setColour (palette::line);
    g.fillRect (0, 68, getWidth(), 1);

    for (int i = 0; i < (int) categories.size(); ++i)
        paintRow (g, i);
}

void Sidebar::paintRow (juce::Graphics& g, int row)
{
    // A row number outside the category list draws nothing.
    if (row < 0 || row >= (int) categories.size())
        return;

    const auto& category = categories[(size_t) row];
    const auto bounds = rowBounds (row);
    const int y = bounds.getY();
    const bool selected = row == selectedRow;

    // Selection wins over hover: a selected row under the pointer is drawn as selected, with a
    // panel fill and a 4 px accent bar on its left edge.
    if (selected)
    {
        g.setColour (palette::panel);
        g.fillRect (bounds);
        g.setColour (palette::accentDim);
        g.fillRect (rowX, y, 4, rowHeight);
    }
    else if (row == hoverRow)
    {
        g.setColour (palette::hoverWash);
        g.fillRect (bounds);
    }

    g.setColour (selected || row == hoverRow ? palette::textPrimary : palette::textSecondary);
    g.setFont (makeFont (FontRole::Label));
    // The name is drawn from x 36 and the count is right-aligned ending at x 184, 12 px inside the
    // row's right edge at 196; both shorten with an ellipsis when too long.
    g.drawText (category.name, 36, y, 112, rowHeight, juce::Justification::centredLeft, true);

    g.setColour (selected ? palette::textSecondary : palette::textMuted);
    g.setFont (makeFont (FontRole::Value));
    g.drawText (juce::String (category.count), 140, y, 44, rowHeight, juce::Justification::centredRight, true);
}

void Sidebar::mouseMove (const juce::MouseEvent& e)
{
    const int r = rowAt (e.getPosition());

    // Repaints only when the hovered row changes, including moving off every row (-1), not on
    // every pixel of movement.
    if (r != hoverRow)
    {
        hoverRow = r;
        repaint();
    }
}

void Sidebar::mouseExit (const juce::MouseEvent&)
{
    // Leaving the component clears the hover, so no row stays highlighted.
    if (hoverRow != -1)
    {
        hoverRow = -1;
        repaint();
    }
}

void Sidebar::mouseDown (const juce::MouseEvent& e)
{
    const int r = rowAt (e.getPosition());

    // A click outside the rows, or on the row already selected, changes nothing and fires no
    // callback.
    if (r == -1 || r == selectedRow)
        return;

    // The selection is stored before onSelect runs, so the callback already sees the new
    // selectedRow.
    selectedRow = r;
    repaint();

    if (onSelect)
        onSelect (r);
}

juce::MouseCursor Sidebar::getMouseCursor()
{
    // Shows a pointing hand over a row and the normal cursor elsewhere, including over the caption
    // and the space below the rows.
    return rowAt (getMouseXYRelative()) >= 0 ? juce::MouseCursor (juce::MouseCursor::PointingHandCursor)
                                             : juce::MouseCursor (juce::MouseCursor::NormalCursor);
}
} // namespace quarvex::ui::views
