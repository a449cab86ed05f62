// Scrolling the browser's preset list: the mouse wheel, the scroll indicator, rebuilds, and
// which rows the mouse can reach.

#include "BrowserFixture.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

using namespace quarvex::ui;
using browsertest::BrowserTest;
using browsertest::holdsPreset;

namespace
{
constexpr float linuxNotch = 50.0f / 256.0f;   // one click of a wheel on Linux
constexpr int allRows = 64;
constexpr int maxOffset = allRows * 66 - 504;  // ALL: the last row's bottom at the area's bottom

// Turns of the wheel over the middle of the list (a negative delta turns it towards the user,
// on down the list).
void turnWheel (views::PresetList& list, float deltaY, int times = 1, bool smooth = false)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    details.isSmooth = smooth;

    for (int i = 0; i < times; ++i)
        list.mouseWheelMove (uitest::mouseEvent (list, { 300.0f, 300.0f }, {}, 0), details);
}

// Whether the painted list shows the position number ("%02d") of a row whose top is drawn at
// `top`, on the ground of a plain row or of the selected row.
bool showsNumberAt (const juce::Image& painted, int number, int top, bool selected = false)
{
    const juce::Rectangle<int> cell { 40, top + 25, 24, 15 };
    const auto ground = selected ? palette::background.overlaidWith (palette::accentWash) : palette::background;
    const auto expected = uitest::paintToImage (painted.getWidth(), painted.getHeight(), [&] (juce::Graphics& g)
    {
        g.setColour (palette::textMuted);
        g.setFont (makeFont (FontRole::Label));
        g.drawText (juce::String::formatted ("%02d", number), cell, juce::Justification::centredLeft, true);
    }, 1.0f, ground);

    for (int y = cell.getY(); y < cell.getBottom(); ++y)
        for (int x = cell.getX(); x < cell.getRight(); ++x)
            if (! uitest::coloursClose (painted.getPixelAt (x, y), expected.getPixelAt (x, y), 1))
                return false;

    return uitest::countInk (painted, cell, ground) > 10;
}

// The colour painted in the middle of the scroll indicator's track at a height.
juce::Colour indicatorAt (views::PresetList& list, int y)
{
    return uitest::paintComponent (list).getPixelAt (586, y);
}
} // namespace

//==============================================================================
TEST_F (BrowserTest, TheWheelScrollsWholeRowsWithinTheList)
{
    struct Case { const char* name; int from; float delta; int times; bool smooth; int offsetAfter; };
    const Case cases[] {
        { "ten notches down", 0, -linuxNotch, 10, false, 660 },
        { "a notch of another system (0.23)", 0, -0.234f, 1, false, 66 },
        { "two notches in one event", 0, -0.47f, 1, false, 132 },
        { "small steps short of half a notch", 0, -0.0156f, 6, false, 0 },
        { "small steps that make half a notch", 0, -0.0156f, 7, false, 66 },
        { "trackpad, smooth", 0, -0.014f, 20, true, 132 },
        { "up at the top", 0, linuxNotch, 1, false, 0 },
        { "down at the end", maxOffset, -linuxNotch, 1, false, maxOffset },
        { "up from the end: the row at the top shows whole", maxOffset, linuxNotch, 1, false, 56 * 66 },
        { "down from part of a row", 24, -linuxNotch, 1, false, 66 },
        { "up from part of a row", 90, linuxNotch, 1, false, 66 },
        { "a hundred notches down", 0, -linuxNotch, 100, false, maxOffset },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeView();
        list().setScrollOffset (c.from);
        turnWheel (list(), c.delta, c.times, c.smooth);
        EXPECT_EQ (list().scrollOffset, c.offsetAfter);
        EXPECT_EQ (list().selectedIndex, 0);   // the view moves, the selection stays
    }

    // What the producer sees: ten notches bring row 11 to the top; to the end, row 64 at the bottom.
    makeView();
    turnWheel (list(), -linuxNotch, 10);
    auto painted = uitest::paintComponent (list());
    EXPECT_TRUE (showsNumberAt (painted, 11, 84));
    EXPECT_TRUE (showsNumberAt (painted, 17, 84 + 6 * 66));

    turnWheel (list(), -linuxNotch, 60);
    painted = uitest::paintComponent (list());
    EXPECT_TRUE (showsNumberAt (painted, allRows, 588 - 66));
    uitest::click (list(), { 100.0f, 580.0f });
    EXPECT_EQ (detail().entry->displayName, "wood key");

    // A turn back starts afresh: the small steps gathered the other way do not hold it up.
    makeView();
    list().setScrollOffset (132);
    turnWheel (list(), -0.0156f, 6);
    ASSERT_EQ (list().scrollOffset, 132);
    turnWheel (list(), 0.0156f, 7);
    EXPECT_EQ (list().scrollOffset, 66);

    // Made taller at the end of the list, it shows the last row at its bottom still.
    list().setScrollOffset (maxOffset);
    list().setSize (list().getWidth(), list().getHeight() + 132);
    EXPECT_EQ (list().scrollOffset, maxOffset - 132);
    list().setSize (list().getWidth(), list().getHeight() - 132);

    // A list that fits does not move.
    clickCategory (11);   // FX: three rows
    turnWheel (list(), -linuxNotch, 3);
    EXPECT_EQ (list().scrollOffset, 0);
}

TEST_F (BrowserTest, TheScrollIndicatorShowsAndMovesTheView)
{
    // The thumb: 504 of 4224 pixels in view make it 60 of the track's 504 pixels.
    EXPECT_EQ (list().scrollThumb(), juce::Rectangle<int> (585, 84, 3, 60));
    EXPECT_EQ (indicatorAt (list(), 84 + 30), palette::line);
    EXPECT_EQ (indicatorAt (list(), 84 + 300), palette::controlFill);

    list().setScrollOffset (maxOffset);
    EXPECT_EQ (indicatorAt (list(), 588 - 30), palette::line);
    EXPECT_EQ (indicatorAt (list(), 84 + 30), palette::controlFill);

    // Under the mouse it lights up.
    list().mouseMove (uitest::mouseEvent (list(), { 592.0f, 560.0f }, {}));
    EXPECT_EQ (indicatorAt (list(), 588 - 30), palette::textMuted);
    list().mouseExit (uitest::mouseEvent (list(), { 700.0f, 560.0f }, {}));
    EXPECT_EQ (indicatorAt (list(), 588 - 30), palette::line);

    // Dragging the thumb moves the view; a press on the track brings the thumb's middle there.
    uitest::drag (list(), { 586.0f, 560.0f }, { { 586.0f, 300.0f }, { 586.0f, 0.0f } });
    EXPECT_EQ (list().scrollOffset, 0);
    uitest::drag (list(), { 586.0f, 90.0f }, { { 586.0f, 90.0f + 222.0f } });
    EXPECT_EQ (list().scrollOffset, maxOffset / 2);
    list().setScrollOffset (0);
    uitest::click (list(), { 595.0f, 84.0f + 252.0f });
    EXPECT_EQ (list().scrollOffset, maxOffset / 2);
    EXPECT_EQ (list().selectedIndex, 0);

    // Let go over the rows, the thumb is no longer held: it goes dark, and a drag that starts
    // on a row moves no view.
    uitest::drag (list(), { 586.0f, 84.0f + 252.0f }, { { 300.0f, 84.0f + 252.0f } });
    EXPECT_EQ (indicatorAt (list(), 84 + 252), palette::line);
    uitest::drag (list(), { 300.0f, 400.0f }, { { 300.0f, 100.0f } });
    EXPECT_EQ (list().scrollOffset, maxOffset / 2);

    // A list that fits shows no indicator.
    clickCategory (11);
    EXPECT_TRUE (list().scrollThumb().isEmpty());
    EXPECT_EQ (indicatorAt (list(), 84 + 30), palette::background);
}

TEST_F (BrowserTest, ARebuildShowsItsRowsFromTheSelectedOne)
{
    struct Case { const char* name; std::function<void (BrowserTest&)> rebuild; const char* first; };
    const Case cases[] {
        { "search", [] (BrowserTest& t) { t.impl().setSearchText ("glass"); }, "glass cry" },
        { "RECENT", [] (BrowserTest& t) { t.list().sortButton.triggerClick(); uitest::runPendingMessages(); }, "init clean" },
        { "category", [] (BrowserTest& t) { t.clickCategory (4); }, "concrete edge" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeView();
        turnWheel (list(), -linuxNotch, 30);
        ASSERT_GT (list().scrollOffset, 0);

        c.rebuild (*this);
        EXPECT_EQ (list().scrollOffset, 0);
        ASSERT_EQ (list().selectedIndex, 0);
        EXPECT_EQ (list().entries[0]->displayName, c.first);
        EXPECT_TRUE (showsNumberAt (uitest::paintComponent (list()), 1, 84, true));
    }

    // A search that finds nothing after scrolling shows its message.
    makeView();
    turnWheel (list(), -linuxNotch, 30);
    impl().setSearchText ("zzz");
    EXPECT_EQ (list().scrollOffset, 0);
    EXPECT_GT (uitest::countInk (uitest::paintComponent (list()), { 0, 108, 600, 20 }, palette::background), 20);
}

TEST_F (BrowserTest, OnlyARowThatIsDrawnTakesTheMouse)
{
    int closed = 0;
    juce::StringArray loaded;
    view->onClose = [&] { ++closed; };
    view->onPresetLoaded = [&] (const juce::String& xml) { loaded.add (xml); };

    // Scrolled by 100 px: row 1 lies from y = -16 to 50, above and behind the search field,
    // row 2 from 50 to 116, partly above the row area; row 10 starts at 578, near its bottom (588).
    list().setScrollOffset (100);
    uitest::click (list(), { 100.0f, 300.0f });   // another row selected, so that the rows at the edges are plain
    ASSERT_EQ (list().selectedIndex, 4);

    // Nothing of them is drawn outside the row area.
    const auto painted = uitest::paintComponent (list());
    EXPECT_EQ (uitest::countInk (painted, { 0, 0, 600, 32 }, palette::background, 8), 0);
    EXPECT_EQ (uitest::countInk (painted, { 0, 69, 600, 15 }, palette::background, 8), 0);
    EXPECT_EQ (uitest::countInk (painted, { 0, 588, 600, 32 }, palette::background, 8), 0);
    EXPECT_GT (uitest::countInk (painted, { 0, 84, 600, 32 }, palette::background, 8), 50);

    // Nor can the mouse reach them there.
    for (const auto& at : { juce::Point<float> (100.0f, 20.0f), { 100.0f, 75.0f }, { 100.0f, 600.0f } })
    {
        SCOPED_TRACE (at.toString());
        uitest::doubleClick (list(), at);
        EXPECT_EQ (list().selectedIndex, 4);
        EXPECT_TRUE (loaded.isEmpty());
        EXPECT_EQ (closed, 0);
    }

    // Where a row is drawn, a double click chooses it.
    uitest::doubleClick (list(), { 100.0f, 90.0f });
    EXPECT_EQ (loaded, juce::StringArray ("clean_ribbon.xml"));
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (holdsPreset (processor, "clean_ribbon.xml"));

    // Below the last row of a short list there is no row to reach.
    clickCategory (11);   // FX: three rows, the fourth place empty
    const auto selected = list().selectedIndex;
    uitest::doubleClick (list(), { 100.0f, 84.0f + 3 * 66.0f + 30.0f });
    EXPECT_EQ (list().selectedIndex, selected);
    EXPECT_EQ (loaded.size(), 1);
    EXPECT_EQ (closed, 1);
}
