/*
 * Tests the preset browser through the BrowserTest fixture: the sidebar of categories, the preset
 * list with its search, sort, selection, audition boxes and scrolling, and the detail panel with
 * its preview, star and LOAD button. Each test drives the view with simulated clicks and keys, or
 * with direct calls on impl(), then checks the list's entries and indices, the detail panel's
 * entry, the processor's parameters through holdsPreset, the onPresetLoaded and onClose callbacks,
 * the settings file or the painted pixels. Tests that loop over cases call makeView for each one,
 * so a case starts from a new view at A→Z order instead of the state left by the case before.
 */
#include "BrowserFixture.h"

#include "core/UserSettings.h"
#include "ui/lookandfeel/Palette.h"

using namespace quarvex::ui;
using namespace quarvex::ui::views;
using browsertest::BrowserTest;
using browsertest::holdsPreset;
using browsertest::namesOf;
using Names = std::vector<std::string>;

namespace
{
// The ALL category's display names in A→Z order: the list shown when the browser opens, and also
// the result of an all-blank search.
const Names allSorted {
    "acid runner", "clean ribbon", "clipped chirp", "clipped clav", "concrete edge", "constant beat", "diode weight",
    "distant choir", "drift engine", "drop stone", "dry punch", "folded horn", "folded plank", "foundation sine",
    "frozen wire", "glass cry", "glass reese", "glass tine", "glide floor", "hollow bell", "hollow cut", "hollow drift",
    "init clean", "init reese", "init shape", "init sub", "iron split", "knock root", "ladder throat", "lift shaft",
    "liquid notch", "low air", "low grit", "metal tick", "murk line", "nasal block", "noise body", "octave shadow",
    "pink quarvex", "pressure bloom", "pressure dust", "pressure fold", "pulse well", "reed line", "resonant scream",
    "rising growl", "root kick", "rubber stab", "rubber void", "soft mallet", "sonar ping", "square bite",
    "squelch knot", "steady roller", "sweep flare", "sweep range", "sweep shove", "thin whistle", "tide bed",
    "vowel bend", "warm hollow", "wide crawl", "wood grain", "wood key"
};
} // namespace

//==============================================================================
TEST_F (BrowserTest, OpensOnAllSortedWithTheFirstRowShown)
{
    // Row 0 is ALL, and rows 1 to 11 are the eleven categories that
    // EachCategoryShowsExactlyItsPresets checks.
    ASSERT_EQ (sidebar().categories.size(), 12u);
    EXPECT_EQ (sidebar().selectedRow, 0);
    EXPECT_EQ (sidebar().categories[0].name, "ALL");
    EXPECT_EQ (sidebar().categories[0].id, "__all__");
    EXPECT_EQ (sidebar().categories[0].count, 64);

    EXPECT_EQ (shownNames(), allSorted);
    // The browser starts in alphabetical mode, and the button label names that mode.
    EXPECT_EQ (list().sortButton.getButtonText(), juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));
    EXPECT_EQ (list().selectedIndex, 0);
    // -1 means no row is marked for audition.
    EXPECT_EQ (list().auditionIndex, -1);

    ASSERT_NE (detail().entry, nullptr);
    EXPECT_EQ (detail().entry->xml, "acid_runner.xml");
    // The impl's selection and the detail panel point at the same catalogue entry object, not at
    // copies.
    EXPECT_EQ (impl().selectedEntry, detail().entry);
    EXPECT_EQ (detail().categoryName, juce::String::fromUTF8 ("BASS \xc2\xb7 RESONANT"));

    // Its picture, from the build tree, drawn 1:1 over the preview box's ground.
    ASSERT_TRUE (detail().previewImage.isValid());
    // The image is exactly the size of the preview area, so it is drawn without scaling and can be
    // compared pixel for pixel.
    ASSERT_EQ (detail().previewImage.getBounds(), DetailPanel::previewArea().withZeroOrigin());
    const auto painted = uitest::paintComponent (*view);
    int inked = 0;

    // Walks the 208 x 64 preview. The view paints it at (820 + 36, 214), and each expected pixel
    // is the image composited over the plot background, with a tolerance of 3.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 208; ++x)
        {
            auto expected = palette::plotBackground;
            expected = expected.overlaidWith (detail().previewImage.getPixelAt (x, y));
            const auto actual = painted.getPixelAt (820 + 36 + x, 214 + y);
            ASSERT_TRUE (uitest::coloursClose (actual, expected, 3)) << x << ", " << y;
            inked += expected != palette::plotBackground ? 1 : 0;
        }

    // More than 500 pixels differ from the ground, so the image is not a blank box.
    EXPECT_GT (inked, 500);
}

TEST_F (BrowserTest, EachCategoryShowsExactlyItsPresets)
{
    // row is the sidebar row. Row 0 is ALL, so sidebar row r maps to catalogue.categories[r - 1].
    struct Case { int row; const char* id; const char* name; Names sorted; };
    const Case cases[] {
        { 1, "init", "INIT", { "init clean", "init reese", "init shape", "init sub" } },
        { 2, "bass-reese", "BASS \xc2\xb7 REESE", { "constant beat", "diode weight", "glass reese", "hollow drift", "iron split",
                                                    "murk line", "pressure fold", "rubber void", "steady roller", "wide crawl" } },
        { 3, "bass-sub", "BASS \xc2\xb7 SUB", { "foundation sine", "glide floor", "knock root", "low air", "low grit",
                                                "octave shadow", "warm hollow" } },
        { 4, "bass-mid", "BASS \xc2\xb7 MID", { "concrete edge", "dry punch", "folded plank", "hollow cut", "nasal block",
                                                "rubber stab", "square bite", "wood grain" } },
        { 5, "bass-motion", "BASS \xc2\xb7 MOTION", { "drift engine", "pressure bloom", "pulse well", "rising growl",
                                                      "sweep range", "sweep shove", "vowel bend" } },
        { 6, "bass-resonant", "BASS \xc2\xb7 RESONANT", { "acid runner", "clipped chirp", "ladder throat", "liquid notch", "squelch knot" } },
        { 7, "leads", "LEADS", { "clean ribbon", "folded horn", "glass cry", "reed line", "resonant scream", "sweep flare", "thin whistle" } },
        { 8, "plucks", "PLUCKS", { "clipped clav", "glass tine", "hollow bell", "soft mallet", "wood key" } },
        { 9, "textures", "TEXTURES", { "distant choir", "frozen wire", "pink quarvex", "pressure dust", "tide bed" } },
        { 10, "percussion", "PERCUSSION", { "metal tick", "noise body", "root kick" } },
        { 11, "fx", "FX", { "drop stone", "lift shaft", "sonar ping" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // The row's id, name and count are checked before it is clicked, so a wrong count fails
        // even if the list is right.
        const auto& row = sidebar().categories[(size_t) c.row];
        EXPECT_EQ (row.id, c.id);
        EXPECT_EQ (row.name, juce::String::fromUTF8 (c.name));
        EXPECT_EQ (row.count, (int) c.sorted.size());

        clickCategory (c.row);
        EXPECT_EQ (sidebar().selectedRow, c.row);
        EXPECT_EQ (shownNames(), c.sorted);
        // Changing the category selects the first row again and shows it in the detail panel.
        EXPECT_EQ (list().selectedIndex, 0);
        ASSERT_NE (detail().entry, nullptr);
        EXPECT_EQ (detail().entry->displayName, juce::String (c.sorted.front()));
        EXPECT_EQ (detail().categoryName, juce::String::fromUTF8 (c.name));

        // RECENT shows the manifest's order of the same presets.
        impl().toggleSortMode();
        const auto& manifestOrder = catalogue.categories[(size_t) c.row - 1].entries;
        Names expectedRecent;
        for (const auto& e : manifestOrder)
            expectedRecent.push_back (e.displayName.toStdString());
        EXPECT_EQ (shownNames(), expectedRecent);
        impl().toggleSortMode();
    }
}

TEST_F (BrowserTest, SearchFiltersByNameAndDescription)
{
    struct Case { const char* text; Names expected; };
    // The cases cover blanks and capitals, matches found only in descriptions, text with an inner
    // blank, all-blank text that shows every preset, and text that matches nothing.
    const Case cases[] {
        { "  MURK Line  ", { "murk line" } },                       // blanks around, capitals
        { "glass", { "glass cry", "glass reese", "glass tine" } },
        { "vibrato", { "reed line", "thin whistle" } },             // only in the descriptions
        { "Diode", { "acid runner", "clipped chirp", "diode weight", "low grit" } },
        { "sine sub", { "foundation sine", "init sub" } },          // a blank inside counts
        { "   ", allSorted },
        { "zzz", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        impl().setSearchText (c.text);
        EXPECT_EQ (shownNames(), c.expected);
        // Each new search selects its first match, or -1 when there is none, and the detail panel
        // follows, with null for an empty list.
        EXPECT_EQ (list().selectedIndex, c.expected.empty() ? -1 : 0);
        EXPECT_EQ (detail().entry, c.expected.empty() ? nullptr : list().entries.front());
    }

    // Nothing matches: Return, LOAD, Up and Down do nothing.
    impl().setSearchText ("zzz");
    int loaded = 0;
    view->onPresetLoaded = [&] (const juce::String&) { ++loaded; };
    // The keys still count as handled, since pressKey returns true, but with an empty list they
    // change nothing.
    EXPECT_TRUE (uitest::pressKey (*view, juce::KeyPress::returnKey));
    EXPECT_TRUE (uitest::pressKey (*view, juce::KeyPress::downKey));
    EXPECT_TRUE (uitest::pressKey (*view, juce::KeyPress::upKey));
    // triggerClick posts the click, so the pending messages run before loaded is counted.
    detail().loadButton.triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (loaded, 0);
    EXPECT_EQ (list().selectedIndex, -1);
}

TEST_F (BrowserTest, TypingIntoTheSearchFieldFilters)
{
    // Feeds each character to the field's keyPressed; the pending messages then run so that the
    // field's change reaches the browser before the list is checked.
    for (const char c : juce::String ("Tide"))
        list().searchField.keyPressed (juce::KeyPress (c, {}, (juce::juce_wchar) c));

    uitest::runPendingMessages();
    EXPECT_EQ (list().searchField.getText(), "Tide");
    EXPECT_EQ (shownNames(), (Names { "tide bed" }));
    EXPECT_EQ (detail().entry->xml, "tide_bed.xml");

    // The field passes Return, Escape, Up and Down on to the browser, which chooses the preset,
    // closes or moves the selection; it keeps the keys that edit its text.
    struct Key { const char* name; int code; juce::ModifierKeys mods; bool passedOn; };
    const Key keys[] {
        { "Return", juce::KeyPress::returnKey, {}, true },
        { "Escape", juce::KeyPress::escapeKey, {}, true },
        { "Up", juce::KeyPress::upKey, {}, true },
        { "Down", juce::KeyPress::downKey, {}, true },
        { "Shift+Up", juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, false },
        { "Left", juce::KeyPress::leftKey, {}, false },
        { "Home", juce::KeyPress::homeKey, {}, false },
    };

    for (const auto& k : keys)
    {
        SCOPED_TRACE (k.name);
        // keyPressed returns false for keys the field does not take, so passedOn is its negation:
        // Shift+Up, Left and Home stay in the field, while the four plain keys go on.
        EXPECT_EQ (! list().searchField.keyPressed (juce::KeyPress (k.code, k.mods, 0)), k.passedOn);
    }

    EXPECT_EQ (list().searchField.getText(), "Tide");
    juce::String reported;
    view->onPresetLoaded = [&] (const juce::String& xml) { reported = xml; };
    // Return sent to the view loads the only match left by the "Tide" search.
    EXPECT_TRUE (uitest::pressKey (*view, juce::KeyPress::returnKey));
    EXPECT_EQ (reported, "tide_bed.xml");
}

TEST_F (BrowserTest, KeysMoveChooseAndClose)
{
    int closed = 0;
    juce::StringArray loaded;
    view->onClose = [&] { ++closed; };
    view->onPresetLoaded = [&] (const juce::String& xml) { loaded.add (xml); };

    // handled is what pressKey returns. Only plain Up and Down move the selection, and Up on row 0
    // is still handled but stays on 0; modified arrows, paging keys and Shift+Return are not
    // handled.
    struct Case { const char* name; int key; juce::ModifierKeys mods; bool handled; int selectedAfter; };
    const Case cases[] {
        { "Up at the top", juce::KeyPress::upKey, {}, true, 0 },
        { "Down", juce::KeyPress::downKey, {}, true, 1 },
        { "Down again", juce::KeyPress::downKey, {}, true, 2 },
        { "Up", juce::KeyPress::upKey, {}, true, 1 },
        { "Shift+Down", juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, false, 1 },
        { "Ctrl+Up", juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, false, 1 },
        { "Alt+Down", juce::KeyPress::downKey, juce::ModifierKeys::altModifier, false, 1 },
        { "Page Down", juce::KeyPress::pageDownKey, {}, false, 1 },
        { "Page Up", juce::KeyPress::pageUpKey, {}, false, 1 },
        { "Home", juce::KeyPress::homeKey, {}, false, 1 },
        { "End", juce::KeyPress::endKey, {}, false, 1 },
        { "Shift+Return", juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (uitest::pressKey (*view, c.key, c.mods), c.handled);
        EXPECT_EQ (list().selectedIndex, c.selectedAfter);
        // The detail panel follows every change of selection.
        EXPECT_EQ (detail().entry, list().entries[(size_t) c.selectedAfter]);
    }

    EXPECT_EQ (closed, 0);
    EXPECT_TRUE (loaded.isEmpty());
    // Moving the selection loads nothing: row 1's preset is not applied until Return.
    EXPECT_FALSE (holdsPreset (processor, "clean_ribbon.xml"));

    // Return chooses the selected row: applied, reported, then closed.
    EXPECT_TRUE (uitest::pressKey (*view, juce::KeyPress::returnKey));
    EXPECT_EQ (loaded, juce::StringArray ("clean_ribbon.xml"));
    EXPECT_EQ (closed, 1);
    EXPECT_TRUE (holdsPreset (processor, "clean_ribbon.xml"));

    EXPECT_TRUE (uitest::pressKey (*view, juce::KeyPress::escapeKey));
    EXPECT_EQ (closed, 2);

    // With no onClose set, Escape is reported as not handled.
    view->onClose = nullptr;
    EXPECT_FALSE (uitest::pressKey (*view, juce::KeyPress::escapeKey));
}

TEST_F (BrowserTest, DownSevenTimesScrollsTheEighthRowIntoView)
{
    // Rows are 66 px tall under a 504 px visible area, so rows 0 to 6 end at 462 and fit without
    // scrolling.
    for (int i = 0; i < 6; ++i)
        uitest::pressKey (*view, juce::KeyPress::downKey);

    EXPECT_EQ (list().selectedIndex, 6);
    EXPECT_EQ (list().scrollOffset, 0);

    uitest::pressKey (*view, juce::KeyPress::downKey);
    EXPECT_EQ (list().selectedIndex, 7);
    EXPECT_EQ (list().scrollOffset, 24);   // row 8's bottom, 528, past the 504 visible pixels

    // The row now painted at the top edge of the row area is row 1, partly hidden.
    EXPECT_EQ (list().rowBounds (7).getBottom(), 84 + 504);
    // Scrolled by 24, row 0 covers content 0 to 66 and shows from its 24th pixel at the area's
    // top, y 84.
    EXPECT_EQ (list().rowAt ({ 100, 84 }), 0);

    // Back up: the offset follows only once row 1 would leave the top.
    for (int i = 0; i < 6; ++i)
        uitest::pressKey (*view, juce::KeyPress::upKey);
    EXPECT_EQ (list().scrollOffset, 24);
    uitest::pressKey (*view, juce::KeyPress::upKey);
    EXPECT_EQ (list().selectedIndex, 0);
    EXPECT_EQ (list().scrollOffset, 0);

    // The last row: 64 rows of 66 less the visible 504.
    for (int i = 0; i < 70; ++i)
        uitest::pressKey (*view, juce::KeyPress::downKey);
    EXPECT_EQ (list().selectedIndex, 63);
    EXPECT_EQ (list().scrollOffset, 64 * 66 - 504);
}

TEST_F (BrowserTest, TheSortButtonTellsItsOrderAlsoToScreenReaders)
{
    // The first click switches to RECENT, which is catalogue order; the second switches back to
    // A→Z.
    struct Case { const char* text; bool catalogueOrder; };
    const Case cases[] { { "SORT \xc2\xb7 RECENT", true }, { "SORT \xc2\xb7 A\xe2\x86\x92Z", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        list().sortButton.triggerClick();
        uitest::runPendingMessages();
        EXPECT_EQ (list().sortButton.getButtonText(), juce::String::fromUTF8 (c.text));
        // The title is what screen readers announce, so it has to change with the text.
        EXPECT_EQ (list().sortButton.getTitle(), juce::String::fromUTF8 (c.text));
        // Catalogue order means the same names in the same order as catalogue.allEntries().
        EXPECT_EQ (namesOf (list().entries) == namesOf (catalogue.allEntries()), c.catalogueOrder);
        EXPECT_EQ (list().selectedIndex, 0);
    }
}

//==============================================================================
TEST_F (BrowserTest, AClickSelectsAndLoadsNothing)
{
    juce::StringArray events;
    view->onPresetLoaded = [&] (const juce::String& xml) { events.add ("loaded " + xml); };
    view->onClose = [&] { events.add ("close"); };
    // A user identity is set first, so the test can see that a click leaves it.
    processor.setPresetInfo ("my bass", "user:/tmp/my bass.xml");

    uitest::click (list(), rowPoint (3));
    EXPECT_EQ (list().selectedIndex, 3);
    EXPECT_EQ (detail().entry->displayName, "clipped clav");
    EXPECT_TRUE (events.isEmpty());
    EXPECT_FALSE (holdsPreset (processor, "clipped_clav.xml"));
    EXPECT_EQ (processor.getPresetName(), "my bass");
}

TEST_F (BrowserTest, AnAuditionSetsTheParametersOnly)
{
    juce::StringArray events;
    view->onPresetLoaded = [&] (const juce::String& xml) { events.add ("loaded " + xml); };
    view->onClose = [&] { events.add ("close"); };
    processor.setPresetInfo ("my bass", "user:/tmp/my bass.xml");
    // Marked dirty beforehand; an audition has to leave it dirty, because the parameters no longer
    // match the name.
    processor.presetDirty = true;

    uitest::click (list(), auditionPoint (4));
    EXPECT_TRUE (holdsPreset (processor, "concrete_edge.xml"));
    EXPECT_EQ (list().auditionIndex, 4);
    EXPECT_EQ (list().selectedIndex, 0);                 // the selection stays
    EXPECT_EQ (processor.getPresetName(), "my bass");    // the identity stays
    EXPECT_EQ (processor.getPresetSource(), "user:/tmp/my bass.xml");
    EXPECT_TRUE (processor.presetDirty.load());          // no longer the sound the name stands for
    EXPECT_TRUE (events.isEmpty());

    // Clicking the marked box clears the mark and loads again; a double click there never chooses.
    processor.parameters.getParameter ("drive")->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (holdsPreset (processor, "concrete_edge.xml"));
    // The first press clears the mark and the second sets it again and reapplies the preset; the
    // double-click event itself chooses nothing.
    uitest::doubleClick (list(), auditionPoint (4));
    EXPECT_TRUE (holdsPreset (processor, "concrete_edge.xml"));
    EXPECT_EQ (list().auditionIndex, 4);                 // the two presses toggled the mark off and on
    EXPECT_TRUE (events.isEmpty());

    // Escape closes and the auditioned sound stays.
    view->onClose = [&] { events.add ("close"); };
    uitest::pressKey (*view, juce::KeyPress::escapeKey);
    EXPECT_EQ (events, juce::StringArray ("close"));
    EXPECT_TRUE (holdsPreset (processor, "concrete_edge.xml"));
}

// The rows whose AUDITION box is painted lit, among those fully in view.
static std::vector<int> litAuditionBoxes (PresetList& list)
{
    // Paints at scale 1 over the page background, so pixels line up with the list's own
    // coordinates.
    const auto image = uitest::paintComponent (list, 1.0f, palette::background);
    std::vector<int> lit;

    for (int row = 0; row < (int) list.entries.size(); ++row)
    {
        // Only boxes fully inside the row area are sampled, so rows scrolled out of view are never
        // counted; a pixel 4 px in from the box's corner that differs from the unlit fill by more
        // than 3 marks the box as lit.
        const auto box = list.auditionBounds (row);

        // Inside the box, clear of its border and its text.
        if (list.rowArea().contains (box) && ! uitest::coloursClose (image.getPixelAt (box.getX() + 4, box.getY() + 4), palette::controlFill, 3))
            lit.push_back (row);
    }

    return lit;
}

// The mark belongs to the row that was auditioned: a new list (sorted, searched, another
// category) starts without one, so it never lights another preset.
TEST_F (BrowserTest, TheAuditionMarkGoesWhenTheListIsRebuilt)
{
    // Each case rebuilds the list in its own way: with the sort button, by typing into the search
    // field, or by picking another category.
    struct Case { const char* name; std::function<void (BrowserTest&)> rebuild; };
    const Case cases[] {
        { "sort button", [] (BrowserTest& t)
          {
              t.list().sortButton.triggerClick();
              uitest::runPendingMessages();
          } },
        { "typed search", [] (BrowserTest& t)
          {
              t.list().searchField.keyPressed (juce::KeyPress ('e', {}, (juce::juce_wchar) 'e'));
              uitest::runPendingMessages();
          } },
        { "another category", [] (BrowserTest& t) { t.clickCategory (1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new view per case, so every case starts in A→Z order with no mark.
        makeView();
        uitest::click (list(), auditionPoint (2));
        ASSERT_EQ (list().auditionIndex, 2);
        // Checks the mark in the pixels as well as in the index, before the rebuild.
        ASSERT_EQ (litAuditionBoxes (list()), std::vector<int> { 2 });

        c.rebuild (*this);
        // Row 2 still exists after the rebuild, so a mark left over would show up as a lit box.
        ASSERT_GT (list().entries.size(), 3u);
        EXPECT_EQ (list().auditionIndex, -1);
        EXPECT_EQ (litAuditionBoxes (list()), std::vector<int>());
    }
}

TEST_F (BrowserTest, DoubleClickReturnAndLoadChooseThePreset)
{
    // row only names the row that act clicks; xml is the file expected to be loaded and reported.
    struct Case { const char* name; int row; std::function<void (BrowserTest&)> act; const char* xml; };
    const Case cases[] {
        { "double click", 5, [] (BrowserTest& t) { uitest::doubleClick (t.list(), t.rowPoint (5)); }, "constant_beat.xml" },
        { "Return", 6, [] (BrowserTest& t)
          {
              uitest::click (t.list(), t.rowPoint (6));
              uitest::pressKey (*t.view, juce::KeyPress::returnKey);
          }, "diode_weight.xml" },
        { "LOAD", 2, [] (BrowserTest& t)
          {
              uitest::click (t.list(), t.rowPoint (2));
              t.detail().loadButton.triggerClick();
              uitest::runPendingMessages();
          }, "clipped_chirp.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeView();
        juce::StringArray events;
        // The callback is set after makeView, because each new view starts without it.
        view->onPresetLoaded = [&] (const juce::String& xml)
        {
            events.add ("loaded " + xml);
            // What the editor does with the report.
            processor.setPresetInfo ("chosen", "factory:" + xml);
        };
        view->onClose = [&] { events.add ("close"); };

        c.act (*this);
        // The report comes before the close, and each fires once.
        EXPECT_EQ (events, juce::StringArray ("loaded " + juce::String (c.xml), "close"));
        EXPECT_TRUE (holdsPreset (processor, c.xml));
        EXPECT_EQ (processor.getPresetSource(), "factory:" + juce::String (c.xml));
        // After the callback's setPresetInfo, the preset must read as clean.
        EXPECT_FALSE (processor.presetDirty.load());
        // Choosing leaves no audition mark.
        EXPECT_EQ (list().auditionIndex, -1);
    }

    // With neither callback set, choosing still loads.
    makeView();
    uitest::doubleClick (list(), rowPoint (3));
    EXPECT_TRUE (holdsPreset (processor, "clipped_clav.xml"));
}

// In a window, Return loads the selected preset whichever button took the last click: a click
// on a row gives the list the keyboard focus, and a focused SORT or star button leaves Return
// to the browser (Space presses them).
TEST_F (BrowserTest, ReturnLoadsTheSelectedRowWhateverTookTheLastClick)
{
    // One action per step. A case lists its steps, the row index in the list captured just before
    // Return, and the sort mode and star state expected at the end.
    enum Step { sort, star, row2, down, space, returnKey };
    // The steps, then the row whose preset Return loads, the sort order and the star after them.
    struct Case { const char* name; std::vector<Step> steps; int loadedRow; bool alphabetical; bool starred; };
    const Case cases[] {
        { "SORT, a row, Return", { sort, row2, returnKey }, 2, false, false },
        { "SORT, a row, Down, Return", { sort, row2, down, returnKey }, 3, false, false },
        { "SORT, Down, Return", { sort, down, returnKey }, 1, false, false },
        { "SORT, a row, Space, Return", { sort, row2, space, returnKey }, 2, false, false },   // Space no longer reaches SORT
        { "SORT, Space, Return", { sort, space, returnKey }, 0, true, false },
        { "the star, Return", { star, returnKey }, 0, true, true },   // last: it stores a favourite
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        makeView();
        // A real window routes clicks and keys through keyboard focus, which direct calls on the
        // components would skip.
        uitest::HeadlessWindow window (*view);
        view->grabKeyboardFocus();
        juce::StringArray loaded;
        view->onPresetLoaded = [&] (const juce::String& xml) { loaded.add (xml); };
        const auto centreOf = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };
        auto& starButton = detail().starButton;
        // The list as it stood at Return; SORT reorders it, so loadedRow indexes this snapshot.
        // For "SORT, Down, Return", SORT switches to catalogue order and Down moves to row 1,
        // which Return loads.
        std::vector<const quarvex::presets::CatalogueEntry*> shown;

        for (const auto step : c.steps)
        {
            switch (step)
            {
                case sort: window.clickAt (list().sortButton, centreOf (list().sortButton)); break;
                case star: window.clickAt (starButton, centreOf (starButton)); break;
                case row2:
                    window.clickAt (list(), rowPoint (2));
                    EXPECT_TRUE (list().hasKeyboardFocus (false));
                    break;
                case down: EXPECT_TRUE (window.typeKey (juce::KeyPress (juce::KeyPress::downKey))); break;
                // Space presses whichever button holds the focus; after SORT alone it presses SORT
                // again, so the order goes back to alphabetical and row 0 loads.
                case space: window.typeKey (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')); break;
                case returnKey:
                    shown = list().entries;
                    EXPECT_TRUE (window.typeKey (juce::KeyPress (juce::KeyPress::returnKey)));
                    break;
            }

            // Button clicks are posted, so each step's messages run before the next step.
            uitest::runPendingMessages();
        }

        ASSERT_GT (shown.size(), (size_t) c.loadedRow);
        EXPECT_EQ (loaded.joinIntoString (" "), shown[(size_t) c.loadedRow]->xml);
        EXPECT_TRUE (holdsPreset (processor, shown[(size_t) c.loadedRow]->xml));
        EXPECT_EQ (impl().sortAlphabetical, c.alphabetical);
        EXPECT_EQ (starButton.getToggleState(), c.starred);
    }
}

TEST_F (BrowserTest, TheStarIsWrittenAtOnceAndSurvivesANewBrowserAndProcessor)
{
    EXPECT_FALSE (detail().starButton.getToggleState());
    // triggerClick is posted; the pending messages run before the state is checked.
    detail().starButton.triggerClick();
    uitest::runPendingMessages();
    EXPECT_TRUE (detail().starButton.getToggleState());

    // Written at once: the file holds the key already.
    const auto written = juce::parseXML (home.settingsFile());
    ASSERT_NE (written, nullptr);
    const auto* value = written->getChildByAttribute ("name", "fav_acid_runner.xml");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("val"), "1");

    // Another preset is no favourite.
    uitest::click (list(), rowPoint (1));
    EXPECT_FALSE (detail().starButton.getToggleState());

    // A new browser on a new processor reads it back.
    view.reset();
    {
        QuarvexAudioProcessor another;
        BrowseView fresh (another, catalogue);
        fresh.setBounds (0, 0, 1100, 620);
        auto& freshDetail = fresh.getImpl().detailPanel;
        ASSERT_EQ (freshDetail.entry->xml, "acid_runner.xml");
        EXPECT_TRUE (freshDetail.starButton.getToggleState());

        // Un-starring stores "0" under the same key.
        freshDetail.starButton.triggerClick();
        uitest::runPendingMessages();
        EXPECT_FALSE (freshDetail.starButton.getToggleState());
    }

    // Read back from the file after the new browser is gone: un-starring keeps the key, with the
    // value "0".
    quarvex::UserSettings reread (home.settingsFile());
    EXPECT_EQ (reread.getValue ("fav_acid_runner.xml"), "0");
}

// With nothing selected (a search that finds nothing) the star is out, also when the preset
// shown before was a favourite, and a click on it leaves it out and stores nothing: the
// settings file is left as it was, byte for byte (or not there at all).
TEST_F (BrowserTest, WithNothingSelectedTheStarStaysOutAndStoresNothing)
{
    // Gives nullopt when the file is absent, so a file that is still absent compares equal to
    // "before".
    const auto settingsBytes = [this]
    {
        juce::MemoryBlock bytes;
        const auto file = home.settingsFile();
        return file.existsAsFile() && file.loadFileAsData (bytes) ? std::optional<juce::MemoryBlock> (bytes) : std::nullopt;
    };

    const auto storedFavourites = [this]
    {
        juce::StringArray stored;
        // Only keys starting with "fav_" are listed, each as key=value.
        for (const auto& [key, value] : quarvex::UserSettings (home.settingsFile()).getAllValues())
            if (key.startsWith ("fav_"))
                stored.add (key + "=" + value);
        return stored.joinIntoString (" ");
    };

    // The pixels of the lit star's fill colour.
    const auto accentPixels = [] (const juce::Image& image)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += uitest::coloursClose (image.getPixelAt (x, y), palette::accent, 12) ? 1 : 0;
        return n;
    };

    // Two passes. The second stars acid_runner first, unless the file already made it a favourite;
    // the guard keeps a second click from un-starring it.
    for (const bool favouriteBefore : { false, true })
    {
        SCOPED_TRACE (favouriteBefore ? "after a favourite" : "after a preset that is no favourite");
        makeView();
        auto& star = detail().starButton;
        // Unlit on a new view, so no accent pixels yet.
        EXPECT_EQ (accentPixels (uitest::paintComponent (star)), 0);

        if (favouriteBefore && ! star.getToggleState())
        {
            star.triggerClick();
            uitest::runPendingMessages();
        }
        ASSERT_EQ (star.getToggleState(), favouriteBefore);
        EXPECT_EQ (accentPixels (uitest::paintComponent (star)) > 40, favouriteBefore);   // a lit star is filled in the accent
        EXPECT_EQ (storedFavourites(), favouriteBefore ? "fav_acid_runner.xml=1" : "");
        const auto before = settingsBytes();

        // The search empties the list, which clears the detail entry, and the star must then show
        // out even for a favourite.
        impl().setSearchText ("no such preset");
        ASSERT_EQ (detail().entry, nullptr);
        EXPECT_FALSE (star.getToggleState());

        star.triggerClick();
        uitest::runPendingMessages();

        EXPECT_FALSE (star.getToggleState());
        EXPECT_EQ (accentPixels (uitest::paintComponent (star)), 0);   // painted unlit: no filled star
        EXPECT_EQ (settingsBytes(), before) << "the click wrote to the settings file";
        EXPECT_EQ (storedFavourites(), favouriteBefore ? "fav_acid_runner.xml=1" : "");
    }
}

//==============================================================================
TEST_F (BrowserTest, TheSidebarSelectsOnlyAnotherRow)
{
    int calls = 0;
    // Wraps the sidebar's own handler, so clicks keep their effect and are also counted.
    const auto previous = sidebar().onSelect;
    sidebar().onSelect = [&] (int row) { ++calls; previous (row); };

    struct Case { const char* name; juce::Point<float> at; int selectedAfter; int callsAfter; };
    // Rows are 35 px tall from y 84: row 2 spans 154 to 189, so 155 and 188 both land in it, while
    // y 509 lies below the twelfth row. x 10 and x 196 fall outside the rows, and y 50 hits the
    // caption.
    const Case cases[] {
        { "left margin", { 10.0f, 130.0f }, 0, 0 },
        { "right of the rows", { 196.0f, 130.0f }, 0, 0 },
        { "the caption", { 60.0f, 50.0f }, 0, 0 },
        { "the selected row", { 60.0f, 100.0f }, 0, 0 },
        { "row 2", { 60.0f, 84.0f + 35.0f * 2 + 1.0f }, 2, 1 },
        { "row 2 again", { 190.0f, 84.0f + 35.0f * 3 - 1.0f }, 2, 1 },
        { "below the last row", { 60.0f, 84.0f + 35.0f * 12 + 5.0f }, 2, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        uitest::click (sidebar(), c.at);
        EXPECT_EQ (sidebar().selectedRow, c.selectedAfter);
        EXPECT_EQ (calls, c.callsAfter);
    }

    // Row 2 is the ten-preset category, so the list now shows its presets.
    EXPECT_EQ (shownNames().size(), 10u);

    // Hover follows the mouse and leaves with it.
    sidebar().mouseMove (uitest::mouseEvent (sidebar(), { 60.0f, 84.0f + 35.0f * 5 + 3.0f }, {}));
    EXPECT_EQ (sidebar().hoverRow, 5);
    sidebar().mouseMove (uitest::mouseEvent (sidebar(), { 8.0f, 84.0f + 35.0f * 5 + 3.0f }, {}));
    EXPECT_EQ (sidebar().hoverRow, -1);
}

TEST_F (BrowserTest, AnEmptyListShowsItsMessageAndNoSelection)
{
    // A search with no match empties the list.
    impl().setSearchText ("no such preset");
    const auto image = uitest::paintComponent (*view);

    // Nothing where the rows would be; the message 108 px down; the detail panel says NO SELECTION only.
    EXPECT_EQ (uitest::countInk (image, { 220 + 24, 84, 552, 20 }, palette::background, 8), 0);
    EXPECT_GT (uitest::countInk (image, { 220, 108, 600, 20 }, palette::background), 20);
    EXPECT_GT (uitest::countInk (image, { 820, 300, 280, 20 }, palette::background), 20);
    EXPECT_EQ (uitest::countInk (image, { 820, 190, 280, 96 }, palette::background, 8), 0);
    // No row can be hit in an empty list.
    EXPECT_EQ (list().rowAt ({ 100, 100 }), -1);
}

TEST_F (BrowserTest, APresetThatCannotBeReadIsNeitherLoadedNorReported)
{
    // A manifest entry that claims to be available but has nothing embedded behind it.
    catalogue = quarvex::presets::Catalogue::loadFromText (
        R"(<presetManifest version="1"><category id="x" name="X" displayCount="1">)"
        R"(<preset xml="not_embedded.xml" flagship="0" displayName="ghost"><description>gone</description></preset>)"
        R"(</category></presetManifest>)",
        [] (const juce::String&) { return true; });
    // The view is built again so it uses the new catalogue.
    makeView();
    ASSERT_EQ (shownNames(), std::vector<std::string> { "ghost" });

    // A known identity and drive value, to check below that a failed load leaves both alone.
    processor.setPresetInfo ("kept", "factory:init_clean.xml");
    processor.parameters.getParameter ("drive")->setValueNotifyingHost (0.5f);
    juce::StringArray events;
    view->onPresetLoaded = [&] (const juce::String& xml) { events.add ("loaded " + xml); };
    view->onClose = [&] { events.add ("close"); };

    uitest::doubleClick (list(), rowPoint (0));

    EXPECT_TRUE (events.isEmpty()) << events.joinIntoString (", ");
    // Drive keeps 0.5, the preset stays dirty, and neither callback fires.
    EXPECT_EQ (processor.parameters.getParameter ("drive")->getValue(), 0.5f);
    EXPECT_TRUE (processor.presetDirty.load());
}
