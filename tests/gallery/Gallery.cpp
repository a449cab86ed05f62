// quarvex_gallery OUTPUT_FOLDER [SHEET...]
// Paints every registered sheet (or only the named ones) into OUTPUT_FOLDER/NAME@1x.png and
// NAME@2x.png.

#include "Gallery.h"

#include "support/UiTestSupport.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/LookAndFeel.h"
#include "ui/lookandfeel/Palette.h"

#include <iostream>
#include <map>

namespace gallery
{
namespace
{
// A function-local static is used because other files register sheets from their own static
// initialisers, which may run before this file's globals exist. The map keeps names sorted, so
// sheets render alphabetically.
std::map<juce::String, std::function<Sheet()>>& registry()
{
    static std::map<juce::String, std::function<Sheet()>> sheets;
    return sheets;
}

// Points at the look-and-feel in `main` only while that object lives; otherwise it is null.
juce::LookAndFeel* currentLookAndFeel = nullptr;

constexpr int margin = 16;
constexpr int gap = 16;
constexpr int captionGap = 4;
constexpr int captionHeight = 14;
constexpr int titleHeight = 22;

struct Placed
{
    const Item* item;
    juce::Rectangle<int> area;    // the item itself
    juce::Rectangle<int> caption; // the caption under it
};

struct Layout
{
    std::vector<std::pair<juce::String, juce::Point<int>>> titles;
    std::vector<Placed> items;
    int width = 0, height = 0;
};

// A flow layout. Each cell is as wide as the wider of its item and its caption. An item wraps to a
// new row when it is not first in the row and would pass `maxWidth`. Example with `maxWidth` 1000
// and 400-wide items: x goes 16, then 432 (16 + 400 + 16), then 848 + 400 = 1248 > 1000, so the
// third item wraps. An item wider than `maxWidth` stays alone on its row.
Layout layOut (const Sheet& sheet)
{
    using namespace quarvex::ui;
    const auto captionFont = makeFont (FontRole::Caption);
    Layout layout;
    int y = margin;
    int widest = 0;

    for (const auto& section : sheet.sections)
    {
        layout.titles.push_back ({ section.title, { margin, y } });
        y += titleHeight;

        int x = margin, rowHeight = 0;

        for (const auto& item : section.items)
        {
            const auto captionWidth = (int) std::ceil (captionFont.getStringWidthFloat (item.caption));
            const auto cellWidth = juce::jmax (item.width, captionWidth);

            if (x > margin && x + cellWidth > sheet.maxWidth)
            {
                x = margin;
                y += rowHeight + gap;
                rowHeight = 0;
            }

            layout.items.push_back ({ &item, { x, y, item.width, item.height },
                                      { x, y + item.height + captionGap, cellWidth, captionHeight } });
            rowHeight = juce::jmax (rowHeight, item.height + captionGap + captionHeight);
            x += cellWidth + gap;
            // `x - gap` is the right edge of the last cell without its trailing gap.
            widest = juce::jmax (widest, x - gap);
        }

        // Sections are separated by twice the item gap.
        y += rowHeight + gap * 2;
    }

    // The sheet is never narrower than 200 pixels, even when empty.
    layout.width = juce::jmax (widest + margin, 200);
    layout.height = y;
    return layout;
}

// The layout is in logical pixels; `scale` only changes the output image resolution.
juce::Image render (const Layout& layout, float scale)
{
    using namespace quarvex::ui;

    return uitest::paintToImage (layout.width, layout.height, [&] (juce::Graphics& g)
    {
        g.setFont (makeFont (FontRole::Heading));
        g.setColour (palette::textSecondary);

        for (const auto& [title, at] : layout.titles)
            g.drawText (applyRoleCase (FontRole::Heading, title), at.x, at.y, layout.width - 2 * margin, titleHeight - 6,
                        juce::Justification::centredLeft, false);

        for (const auto& placed : layout.items)
        {
            {
                // The scoped state undoes each item's clip and origin before its caption is drawn
                // and before the next item.
                juce::Graphics::ScopedSaveState state (g);
                g.reduceClipRegion (placed.area);
                g.setOrigin (placed.area.getPosition());
                placed.item->paint (g);
            }

            g.setFont (makeFont (FontRole::Caption));
            g.setColour (palette::textMuted);
            g.drawText (placed.item->caption, placed.caption, juce::Justification::topLeft, false);
        }
    }, scale, palette::background);
}
} // namespace

// Registering an existing name replaces the earlier maker.
bool addSheet (const juce::String& name, std::function<Sheet()> maker)
{
    registry()[name] = std::move (maker);
    return true;
}

juce::LookAndFeel& lookAndFeel()
{
    // Asserts when called outside the scope in `main`, for example from a static initialiser. This
    // is why makers run late.
    jassert (currentLookAndFeel != nullptr);
    return *currentLookAndFeel;
}
} // namespace gallery

// Exits with 2 on missing arguments, with 1 if any PNG fails to write, and with 0 otherwise.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: quarvex_gallery OUTPUT_FOLDER [SHEET...]\n";
        return 2;
    }

    // JUCE's GUI subsystem must exist before any look-and-feel, font or component is created.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::StringArray wanted;

    for (int i = 2; i < argc; ++i)
        wanted.add (argv[i]);

    int failures = 0;

    {
        quarvex::ui::LookAndFeel lookAndFeel;
        gallery::currentLookAndFeel = &lookAndFeel;

        for (const auto& [name, maker] : gallery::registry())
        {
            // Named sheets that are not registered are skipped without a message.
            if (! wanted.isEmpty() && ! wanted.contains (name))
                continue;

            // Each sheet is built and laid out once, then rendered at both scales from the same
            // layout.
            const auto sheet = maker();
            const auto layout = gallery::layOut (sheet);

            for (const auto scale : { 1, 2 })
            {
                const auto file = folder.getChildFile (name + "@" + juce::String (scale) + "x.png");

                if (uitest::writePng (gallery::render (layout, (float) scale), file))
                    std::cout << file.getFullPathName() << "\n";
                else
                {
                    std::cerr << "could not write " << file.getFullPathName() << "\n";
                    ++failures;
                }
            }
        }

        // The sheet and its items are destroyed at the end of each loop pass. Their holders detach
        // the look-and-feel there, before `lookAndFeel` goes out of scope.
        gallery::currentLookAndFeel = nullptr;
    }

    return failures == 0 ? 0 : 1;
}
