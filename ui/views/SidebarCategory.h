#pragma once

#include "core/PresetCatalogue.h"

#include <vector>

namespace quarvex::ui::views
{
// One row of the browser's category sidebar: the ALL row or one catalogue category.
struct SidebarCategory
{
    juce::String id;      // "__all__" for the ALL row, else the category's id
    juce::String name;    // "ALL", else the category's display name
    int count = 0;        // the number of entries
    std::vector<const presets::CatalogueEntry*> entries;   // into the catalogue, in catalogue order
};

// The id of the ALL row.
inline constexpr const char* allCategoryId = "__all__";

// Row 0 is ALL (every entry, categories and entries in manifest order), then one row per
// category in order. Unavailable entries are listed and counted like the others; the
// manifest's display counts play no part.
std::vector<SidebarCategory> buildSidebarCategories (const presets::Catalogue& catalogue);

// The row the browser opens on: the first with the id "reese-jungle-dnb", else 0 (ALL).
int defaultCategoryIndex (const std::vector<SidebarCategory>& categories);
} // namespace quarvex::ui::views
