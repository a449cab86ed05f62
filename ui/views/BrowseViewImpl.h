#pragma once

// The browser's model and actions, with its three panes. Internal: the editor uses BrowseView
// alone; the tests reach the panes through here.

#include "core/UserSettings.h"
#include "ui/views/BrowseView.h"
#include "ui/views/DetailPanel.h"
#include "ui/views/PresetList.h"
#include "ui/views/Sidebar.h"

namespace quarvex::ui::views
{
class BrowseView::Impl final : public juce::Component
{
public:
    Impl (BrowseView& owner, QuarvexAudioProcessor& processor, const presets::Catalogue& catalogue);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Filters the selected category by the search text, sorts, selects the first row, scrolls
    // it into view and clears the audition mark.
    void rebuildList();
    // Shows the selected row in the detail panel, with the star set from the favourites (out
    // while nothing is selected).
    void updateDetail();
    // Moves the selection by delta rows, clamped, and scrolls it into view.
    void moveSelection (int delta);
    // Applies the entry's embedded preset to the processor, nothing else; false (nothing
    // changed) when it cannot be read.
    bool loadFactoryPreset (const presets::CatalogueEntry& entry);
    // Applies the row's preset, reports its file name, then asks to close.
    void choosePreset (int row);

    void selectCategory (int row);
    void selectRow (int row);
    void auditionEntry (int row);
    void setSearchText (const juce::String& text);
    void toggleSortMode();
    void toggleFavourite();

    BrowseView& owner;
    QuarvexAudioProcessor& processor;
    const presets::Catalogue& catalogue;

    Sidebar sidebar;
    PresetList presetList;
    DetailPanel detailPanel;

    juce::String searchText;
    bool sortAlphabetical = true;
    const presets::CatalogueEntry* selectedEntry = nullptr;

    // The process's one holder of the per-user settings file, which keeps the favourites.
    SharedUserSettings settingsFile;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Impl)
};

// The sort button's texts.
juce::String sortButtonText (bool alphabetical);
} // namespace quarvex::ui::views
