/*
 * Shows the selected catalogue entry in a fixed layout: a caption, the name, the description, a
 * preview box, and a signature grid when the entry has one. setEntry stores the entry and category
 * name and fetches the preview image from the cache before it repaints. The LOAD and star buttons
 * only forward clicks to onLoad and onFavourite, and setFavourite sets the star without firing it.
 * Both constructors share initialise.
 */
#include "ui/views/DetailPanel.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui::views
{
DetailPanel::DetailPanel()
{
    initialise();
}

// The finder is handed to the preview cache; the default constructor leaves the cache
// default-constructed.
DetailPanel::DetailPanel (PreviewImageCache::Finder previewFinder)
    : previews (std::move (previewFinder))
{
    initialise();
}

void DetailPanel::initialise()
{
    // The callbacks are checked at click time, so the owner can assign them after construction.
    loadButton.onClick = [this]
    {
        if (onLoad)
            onLoad();
    };
    starButton.onClick = [this]
    {
        if (onFavourite)
            onFavourite();
    };
    addAndMakeVisible (loadButton);
    addAndMakeVisible (starButton);
}

void DetailPanel::resized()
{
    // The buttons sit at y 386, below the signature grid.
    loadButton.setBounds (24, 386, 178, 46);
    starButton.setBounds (210, 386, 46, 46);
}

void DetailPanel::setEntry (const presets::CatalogueEntry* newEntry, const juce::String& newCategoryName)
{
    entry = newEntry;
    categoryName = newCategoryName;
    // With no entry the image is cleared, so a previous preview never shows.
    previewImage = entry != nullptr ? previews.get (entry->previewSrc) : juce::Image();
    repaint();
}

void DetailPanel::setFavourite (bool favourite)
{
    // No notification is sent, so setting the star from the model does not call onFavourite again.
    starButton.setToggleState (favourite, juce::dontSendNotification);
}

void DetailPanel::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);

    // With no entry only the placeholder is painted; the buttons still show.
    if (entry == nullptr)
    {
        g.setColour (palette::textMuted);
        g.setFont (makeFont (FontRole::Label));
        g.drawText ("NO SELECTION", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // Flagship entries get a prefix on the caption and an accent colour.
    const auto caption = entry->flagship ? juce::String::fromUTF8 ("FLAGSHIP \xc2\xb7 ") + categoryName : categoryName;
    g.setColour (entry->flagship ? palette::accent : palette::textSecondary);
    g.setFont (makeFont (FontRole::Label));
    g.drawText (caption.toUpperCase(), 24, 32, 232, 13, juce::Justification::centredLeft, true);

    g.setColour (palette::textPrimary);
    g.setFont (makeFont (FontRole::Display));
    g.drawText (entry->displayName, 24, 64, 232, 34, juce::Justification::centredLeft, true);

    g.setColour (palette::textSecondary);
    g.setFont (makeFont (FontRole::Body));
    g.drawFittedText (entry->description, 24, 114, 232, 60, juce::Justification::topLeft, 3, 0.0f);

    paintPreview (g);

    // Skipped when the signature is empty, which also keeps paintSignature's row division away
    // from zero rows.
    if (! entry->signature.empty())
        paintSignature (g);
}

void DetailPanel::paintPreview (juce::Graphics& g)
{
    g.setColour (palette::plotBackground);
    g.fillRoundedRectangle (24.0f, 190.0f, 232.0f, 96.0f, 2.0f);
    g.setColour (palette::line);
    // The outline is inset half a pixel so its 1 px stroke falls on whole pixels inside the filled
    // box.
    g.drawRoundedRectangle (24.5f, 190.5f, 231.0f, 95.0f, 2.0f, 1.0f);

    g.setColour (palette::textMuted);
    g.setFont (makeFont (FontRole::Label));
    g.drawText ("SIGNAL PREVIEW", 36, 198, 200, 12, juce::Justification::centredLeft, false);

    if (previewImage.isValid())
    {
        g.setOpacity (1.0f);
        // The picture is centred and may be scaled down, never up.
        g.drawImage (previewImage, previewArea().toFloat(),
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    }
    else
    {
        g.setColour (palette::textMuted);
        g.drawText ("NO PREVIEW", previewArea(), juce::Justification::centred, false);
    }
}

void DetailPanel::paintSignature (juce::Graphics& g)
{
    const int n = (int) entry->signature.size();
    // Two entries per row, rounded up: 5 entries give 3 rows.
    const int rows = (n + 1) / 2;
    // Rows of at least 26 px: a label line of 11 and a value line that holds the value font's
    // descenders clear of the label below (the grid ends above the LOAD button either way).
    const int rowHeight = juce::jmax (26, 60 / rows);

    for (int k = 0; k < n; ++k)
    {
        const auto& [label, value] = entry->signature[(size_t) k];
        // Two columns, 116 px wide, at x 24 and 140; with 30 px rows, entry 3 lands at x 140, y
        // 332.
        const int x = 24 + 116 * (k % 2);
        const int y = 302 + rowHeight * (k / 2);

        g.setColour (palette::textMuted);
        g.setFont (makeFont (FontRole::Label));
        g.drawText (label.toUpperCase(), x, y, 116, 11, juce::Justification::topLeft, true);

        g.setColour (palette::textPrimary);
        g.setFont (makeFont (FontRole::Value));
        // The value takes what is left of the row under the 11 px label line.
        g.drawText (value, x, y + 11, 116, juce::jmax (0, rowHeight - 11), juce::Justification::topLeft, true);
    }
}
} // namespace quarvex::ui::views
