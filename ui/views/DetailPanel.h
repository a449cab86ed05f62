#pragma once

#include "core/PresetCatalogue.h"
#include "ui/views/AccentButton.h"
#include "ui/views/PreviewImageCache.h"
#include "ui/views/StarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarvex::ui::views
{
// The browser's right pane, 280 x 620: the selected preset's category caption, name,
// description, its signal preview picture and its signature grid, with a LOAD button and the
// favourite star below. The buttons report through callbacks; the browser decides what they do.
class DetailPanel final : public juce::Component
{
public:
    DetailPanel();
    explicit DetailPanel (PreviewImageCache::Finder previewFinder);

    std::function<void()> onLoad;
    std::function<void()> onFavourite;

    const presets::CatalogueEntry* entry = nullptr;   // null shows "NO SELECTION"
    juce::String categoryName;
    juce::Image previewImage;                          // null when there is none

    AccentButton loadButton { "LOAD" };
    StarButton starButton;

    // The preview picture's area inside the preview box.
    static juce::Rectangle<int> previewArea() { return { 36, 214, 208, 64 }; }

    void setEntry (const presets::CatalogueEntry* newEntry, const juce::String& newCategoryName);
    void setFavourite (bool favourite);

    void paint (juce::Graphics& g) override;
    void paintPreview (juce::Graphics& g);
    void paintSignature (juce::Graphics& g);
    void resized() override;

private:
    void initialise();

    PreviewImageCache previews;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetailPanel)
};
} // namespace quarvex::ui::views
