/*
 * Runs the preset browser. BrowseView handles the keys and hands its whole area to Impl, which
 * owns the sidebar, preset list and detail panel and wires each pane's callbacks to its own
 * actions. Changing the category, the search text or the sort mode runs rebuildList, which refills
 * the list, selects the first row and refreshes the detail panel through updateDetail. Choosing a
 * preset applies it to the processor, reports its XML file name through onPresetLoaded and then
 * calls onClose, in that order. Auditioning applies the preset and marks it dirty, and the
 * favourites are read from and written to the shared user settings file.
 */
#include "ui/views/BrowseView.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/BrowseViewImpl.h"

#include <algorithm>

namespace quarvex::ui::views
{
// Returns one of two button texts, depending on whether the list is sorted alphabetically or by
// recent.
juce::String sortButtonText (bool alphabetical)
{
    return alphabetical ? juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z")
                        : juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT");
}

//==============================================================================
BrowseView::BrowseView (QuarvexAudioProcessor& processor, const presets::Catalogue& catalogue)
{
    setWantsKeyboardFocus (true);
    // Impl holds a reference to this view; onClose and onPresetLoaded are read only when used, so
    // they can be set after construction.
    impl = std::make_unique<Impl> (*this, processor, catalogue);
    addAndMakeVisible (*impl);
}

BrowseView::~BrowseView() = default;

void BrowseView::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void BrowseView::resized()
{
    impl->setBounds (getLocalBounds());
}

bool BrowseView::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // A key pressed with any modifier is left to the parent.
    if (modifiers.isShiftDown() || modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        // Without an onClose handler, Escape is not consumed.
        if (! onClose)
            return false;

        onClose();
        return true;
    }

    if (code == juce::KeyPress::upKey)
    {
        // Up and Down are consumed even at the ends of the list, where moveSelection clamps.
        impl->moveSelection (-1);
        return true;
    }

    if (code == juce::KeyPress::downKey)
    {
        impl->moveSelection (1);
        return true;
    }

    if (code == juce::KeyPress::returnKey)
    {
        // Return is consumed even when nothing is selected.
        if (impl->presetList.selectedIndex >= 0)
            impl->choosePreset (impl->presetList.selectedIndex);

        return true;
    }

    return false;
}

//==============================================================================
BrowseView::Impl::Impl (BrowseView& ownerView, QuarvexAudioProcessor& processorToUse, const presets::Catalogue& catalogueToRead)
    : owner (ownerView), processor (processorToUse), catalogue (catalogueToRead)
{
    addAndMakeVisible (sidebar);
    addAndMakeVisible (presetList);
    addAndMakeVisible (detailPanel);

    // The sidebar rows come from the catalogue, and the default category is selected before the
    // first rebuild.
    sidebar.categories = buildSidebarCategories (catalogue);
    sidebar.selectedRow = defaultCategoryIndex (sidebar.categories);

    sidebar.onSelect = [this] (int row) { selectCategory (row); };
    presetList.onSelect = [this] (int row) { selectRow (row); };
    presetList.onActivate = [this] (int row) { choosePreset (row); };
    presetList.onAudition = [this] (int row) { auditionEntry (row); };
    presetList.onSearchChanged = [this] (const juce::String& text) { setSearchText (text); };
    presetList.onSortToggle = [this] { toggleSortMode(); };
    // LOAD acts on the list's current selection and does nothing when there is none.
    detailPanel.onLoad = [this]
    {
        if (presetList.selectedIndex >= 0)
            choosePreset (presetList.selectedIndex);
    };
    detailPanel.onFavourite = [this] { toggleFavourite(); };

    presetList.setSortButtonText (sortButtonText (sortAlphabetical));
    // The panes are placed before the first rebuild, which then fills the list and the detail
    // panel.
    resized();
    rebuildList();
}

void BrowseView::Impl::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void BrowseView::Impl::resized()
{
    // Fixed, whatever the size: the editor scales the design area as a whole.
    sidebar.setBounds (0, 0, 220, 620);
    // The three panes sit side by side at 220 + 600 + 280 = 1100 px.
    presetList.setBounds (220, 0, 600, 620);
    detailPanel.setBounds (820, 0, 280, 620);
}

void BrowseView::Impl::rebuildList()
{
    std::vector<const presets::CatalogueEntry*> kept;
    // Matching ignores case and surrounding spaces; an empty query keeps every entry in the
    // category.
    const auto query = searchText.trim().toLowerCase();

    // A category row out of range leaves the list empty.
    if (sidebar.selectedRow >= 0 && sidebar.selectedRow < (int) sidebar.categories.size())
    {
        for (const auto* e : sidebar.categories[(size_t) sidebar.selectedRow].entries)
        {
            if (e == nullptr)
                continue;

            if (query.isEmpty() || e->displayName.toLowerCase().contains (query)
                || e->description.toLowerCase().contains (query))
                kept.push_back (e);
        }
    }

    // Stable, so presets whose names compare equal keep their catalogue order on every rebuild.
    if (sortAlphabetical)
        std::stable_sort (kept.begin(), kept.end(), [] (const presets::CatalogueEntry* a, const presets::CatalogueEntry* b)
        {
            // Natural order compares the numbers inside names by value, so a name ending in 2
            // comes before one ending in 10.
            return a->displayName.compareNatural (b->displayName) < 0;
        });

    presetList.entries = std::move (kept);
    // The first row is selected, or -1 when the list is empty.
    presetList.selectedIndex = presetList.entries.empty() ? -1 : 0;
    presetList.auditionIndex = -1;
    // The old offset means nothing for the new rows: kept within them, with the selected row in view.
    presetList.setScrollOffset (presetList.scrollOffset);
    presetList.scrollToRow (presetList.selectedIndex);
    presetList.repaint();
    updateDetail();
}

void BrowseView::Impl::updateDetail()
{
    // Cleared first, so an empty or out-of-range selection leaves selectedEntry null.
    selectedEntry = nullptr;
    const int index = presetList.selectedIndex;

    if (index < 0 || index >= (int) presetList.entries.size())
    {
        // Nothing selected is nobody's favourite.
        detailPanel.setEntry (nullptr, {});
        detailPanel.setFavourite (false);
        return;
    }

    const auto* e = presetList.entries[(size_t) index];
    selectedEntry = e;

    juce::String categoryName;

    if (e != nullptr)
    {
        // The category is found by address: the first catalogue category that holds this exact
        // entry object gives its name.
        for (const auto& category : catalogue.categories)
        {
            const bool holds = std::any_of (category.entries.begin(), category.entries.end(),
                                            [e] (const presets::CatalogueEntry& candidate) { return &candidate == e; });
            if (holds)
            {
                categoryName = category.name;
                break;
            }
        }
    }

    detailPanel.setEntry (e, categoryName);
    // The star state is looked up in the settings file by the entry's XML file name.
    detailPanel.setFavourite (e != nullptr && isFavourite (&settingsFile.get(), e->xml));
}

void BrowseView::Impl::moveSelection (int delta)
{
    const int n = (int) presetList.entries.size();

    if (n == 0)
        return;

    // Example: with 5 rows and row 4 selected, +1 clamps to 4 and nothing changes; with no
    // selection (-1), +1 selects row 0.
    const int target = juce::jlimit (0, n - 1, presetList.selectedIndex + delta);

    if (target == presetList.selectedIndex)
        return;

    presetList.selectedIndex = target;
    presetList.scrollToRow (target);
    presetList.repaint();
    updateDetail();
}

bool BrowseView::Impl::loadFactoryPreset (const presets::CatalogueEntry& entry)
{
    const auto document = presets::embeddedPresetDocument (entry.xml);
    // Fails when the embedded document is missing or when the processor rejects it.
    return document != nullptr && processor.applyStateXml (*document);
}

void BrowseView::Impl::choosePreset (int row)
{
    if (row < 0 || row >= (int) presetList.entries.size())
        return;

    const auto* e = presetList.entries[(size_t) row];

    // Entries marked unavailable cannot be chosen.
    if (e == nullptr || ! e->available)
        return;

    // Copied: the callbacks may take the view down.
    const auto xml = e->xml;

    // A preset that cannot be read is not reported as loaded.
    if (! loadFactoryPreset (*e))
        return;

    // The chosen preset replaces any audition, so the audition mark is cleared.
    presetList.auditionIndex = -1;
    presetList.repaint();

    // onPresetLoaded runs before onClose and receives the copied file name.
    if (owner.onPresetLoaded)
        owner.onPresetLoaded (xml);

    if (owner.onClose)
        owner.onClose();
}

void BrowseView::Impl::selectCategory (int row)
{
    // The row is stored without a check; rebuildList gives an empty list for a row out of range.
    sidebar.selectedRow = row;
    rebuildList();
}

void BrowseView::Impl::selectRow (int row)
{
    presetList.selectedIndex = row;
    updateDetail();
}

void BrowseView::Impl::auditionEntry (int row)
{
    // Rows out of range are ignored.
    if (row < 0 || row >= (int) presetList.entries.size())
        return;

    // The auditioned sound is no longer the one the preset name stands for: it counts as
    // changed, so that the unsaved-changes mark shows until a preset is chosen or saved.
    if (const auto* e = presetList.entries[(size_t) row]; e != nullptr && e->available && loadFactoryPreset (*e))
        processor.presetDirty.store (true);
}

void BrowseView::Impl::setSearchText (const juce::String& text)
{
    // Every change of text rebuilds the list, which resets the selection to the first match.
    searchText = text;
    rebuildList();
}

void BrowseView::Impl::toggleSortMode()
{
    sortAlphabetical = ! sortAlphabetical;
    presetList.setSortButtonText (sortButtonText (sortAlphabetical));
    resized();
    rebuildList();
}

void BrowseView::Impl::toggleFavourite()
{
    // The star toggled itself on the click: with nothing selected it goes back out, and
    // nothing is stored.
    if (selectedEntry == nullptr)
    {
        detailPanel.setFavourite (false);
        return;
    }

    // The stored state is read, then its inverse is written, and the star is set to match.
    const bool was = isFavourite (&settingsFile.get(), selectedEntry->xml);
    setFavourite (&settingsFile.get(), selectedEntry->xml, ! was);
    detailPanel.setFavourite (! was);
}
} // namespace quarvex::ui::views
