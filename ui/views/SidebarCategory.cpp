/*
 * Turns the preset catalogue into sidebar rows that point into it: an ALL row with every entry,
 * then one row per catalogue category. The rows hold pointers to entries, so the catalogue must
 * stay alive and unchanged while they are used.
 */
#include "ui/views/SidebarCategory.h"

namespace quarvex::ui::views
{
std::vector<SidebarCategory> buildSidebarCategories (const presets::Catalogue& catalogue)
{
    std::vector<SidebarCategory> rows;
    // Reserves one slot per category plus the ALL row.
    rows.reserve (catalogue.categories.size() + 1);

    SidebarCategory all;
    all.id = allCategoryId;
    all.name = "ALL";
    all.entries = catalogue.allEntries();
    all.count = (int) all.entries.size();
    rows.push_back (std::move (all));

    for (const auto& category : catalogue.categories)
    {
        SidebarCategory row;
        row.id = category.id;
        row.name = category.name;

        for (const auto& entry : category.entries)
            row.entries.push_back (&entry);

        // The count is the number of entry pointers collected just above.
        row.count = (int) row.entries.size();
        rows.push_back (std::move (row));
    }

    return rows;
}

int defaultCategoryIndex (const std::vector<SidebarCategory>& categories)
{
    // The shipped manifest has no such category, so the browser opens on ALL.
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i].id == "reese-jungle-dnb")
            return (int) i;

    // Falls back to row 0, the ALL row that buildSidebarCategories always puts first.
    return 0;
}
} // namespace quarvex::ui::views
