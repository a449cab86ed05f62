#include "ui/views/PresetList.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui::views
{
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
    for (int i = 0; i < (int) entries.size(); ++i)
        if (rowBounds (i).contains (position))
            return i;

    return -1;
}

void PresetList::scrollToRow (int row)
{
    if (row < 0 || row >= (int) entries.size())
        return;

    const int y = rowHeight * row;
    const int visible = getHeight() - (rowAreaTop + bottomMargin);

    if (y < scrollOffset)
        scrollOffset = y;
    else if (y + rowHeight > scrollOffset + visible)
        scrollOffset = y + rowHeight - visible;

    scrollOffset = juce::jmax (scrollOffset, 0);
}

void PresetList::setSortButtonText (const juce::String& text)
{
    sortButton.setButtonText (text);
    sortButton.repaint();
}

void PresetList::resized()
{
    searchField.setBounds (24, 32, 455, 36);
    sortButton.setBounds (487, 32, 89, 36);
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

    for (int i = 0; i < (int) entries.size(); ++i)
        paintRow (g, i);
}

void PresetList::paintRow (juce::Graphics& g, int row)
{
    if (row < 0 || row >= (int) entries.size() || entries[(size_t) row] == nullptr)
        return;

    const auto& e = *entries[(size_t) row];
    const int top = rowTop (row);

    // Rows wholly outside the row area are skipped; partly visible ones are painted whole,
    // and the search field and sort button paint over them.
    if (top + rowHeight <= rowAreaTop || top >= getHeight() - bottomMargin)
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
    const auto position = e.getPosition();
    const int r = rowAt (position);
    const int audition = (r >= 0 && inAuditionBox (r, position)) ? r : -1;

    if (r != hoverIndex || audition != hoverAuditionIndex)
    {
        hoverIndex = r;
        hoverAuditionIndex = audition;
        repaint();
    }
}

void PresetList::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex == -1 && hoverAuditionIndex == -1)
        return;

    hoverIndex = -1;
    hoverAuditionIndex = -1;
    repaint();
}

void PresetList::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.getPosition();
    const int r = rowAt (position);

    if (r == -1)
        return;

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
