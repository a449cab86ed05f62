// The browser's A to Z order on a catalogue made for it: natural order, case-insensitive,
// and stable for equal names.

#include "BrowserFixture.h"

using namespace quarvex::ui::views;
using browsertest::ScopedTemporaryHome;

namespace
{
// Builds one category, c, whose presets are files p0.xml, p1.xml and so on, in the order of names.
// The availability check accepts every file, so nothing is filtered out. Names go into the XML
// attribute unescaped, so they must not hold quotes or angle brackets.
quarvex::presets::Catalogue catalogueOf (const juce::StringArray& names)
{
    juce::String text = "<presetManifest version=\"1\"><category id=\"c\" name=\"C\" displayCount=\"0\">";

    for (int i = 0; i < names.size(); ++i)
        text << "<preset xml=\"p" << i << ".xml\" flagship=\"0\" displayName=\"" << names[i] << "\"><description>d" << i
             << "</description></preset>";

    text << "</category></presetManifest>";
    return quarvex::presets::Catalogue::loadFromText (text, [] (const juce::String&) { return true; });
}

// Lists the xml files in the list's current display order, so the expected order can be written as
// indices into the names given to catalogueOf.
juce::StringArray shownFiles (BrowseView& view)
{
    juce::StringArray files;
    for (const auto* e : view.getImpl().presetList.entries)
        files.add (e->xml);
    return files;
}
} // namespace

TEST (BrowserOrder, NaturalCaseInsensitiveAndStable)
{
    ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;

    // Forty presets of one name among others: an unstable sort shuffles them.
    juce::StringArray names { "b 10", "Same", "b 2", "same", "SAME" };
    for (int i = 0; i < 40; ++i)
        names.add (i % 2 == 0 ? "twin" : "Twin");
    names.add ("a");

    const auto catalogue = catalogueOf (names);
    BrowseView view (processor, catalogue);
    view.setBounds (0, 0, 1100, 620);

    // "a" (p45) comes first, then "b 2" (p2) before "b 10" (p0), since the numbers compare as 2 <
    // 10. The three cases of "same" keep catalogue order 1, 3, 4, and the forty twins follow as 5
    // to 44.
    juce::StringArray expected { "p45.xml", "p2.xml", "p0.xml", "p1.xml", "p3.xml", "p4.xml" };
    for (int i = 0; i < 40; ++i)
        expected.add ("p" + juce::String (5 + i) + ".xml");

    EXPECT_EQ (shownFiles (view), expected);

    // Rebuilding keeps the same order, every time.
    for (const auto* text : { "", "e", "", "WIN", "" })
    {
        view.getImpl().setSearchText (text);
        view.getImpl().toggleSortMode();
        view.getImpl().toggleSortMode();
    }
    EXPECT_EQ (shownFiles (view), expected);

    // A third toggle leaves the other mode in force, which shows catalogue order, p0 to p45.
    view.getImpl().toggleSortMode();
    juce::StringArray catalogueOrder;
    for (int i = 0; i < names.size(); ++i)
        catalogueOrder.add ("p" + juce::String (i) + ".xml");
    EXPECT_EQ (shownFiles (view), catalogueOrder);
}

TEST (BrowserOrder, SidebarRowsAndTheCategoryOpenedOn)
{
    // Category one holds a file that the availability check rejects, and a displayCount of 9 that
    // the counts must ignore. The second category's id varies with each case.
    const auto manifest = [] (const char* secondId)
    {
        return juce::String ("<presetManifest version=\"1\">"
                             "<category id=\"one\" name=\"ONE\" displayCount=\"9\">"
                             "<preset xml=\"a.xml\" displayName=\"a\"/><preset xml=\"missing.xml\" displayName=\"m\"/></category>"
                             "<category id=\"") + secondId + "\" name=\"Two\" displayCount=\"0\">"
                             "<preset xml=\"b.xml\" displayName=\"b\"/></category></presetManifest>";
    };
    const auto available = [] (const juce::String& xml) { return xml != "missing.xml"; };

    struct Case { const char* secondId; int opensOn; };
    // Among these ids, only the exact lower-case reese-jungle-dnb opens on row 2; the others open
    // on row 0, which is ALL.
    const Case cases[] { { "two", 0 }, { "reese-jungle-dnb", 2 }, { "Reese-Jungle-DnB", 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.secondId);
        const auto catalogue = quarvex::presets::Catalogue::loadFromText (manifest (c.secondId), available);
        const auto rows = buildSidebarCategories (catalogue);
        ASSERT_EQ (rows.size(), 3u);

        // ALL first; counts are the entries, unavailable ones included, never the display counts.
        EXPECT_EQ (rows[0].id, "__all__");
        EXPECT_EQ (rows[0].name, "ALL");
        EXPECT_EQ (rows[0].count, 3);
        EXPECT_EQ (rows[1].name, "ONE");
        EXPECT_EQ (rows[1].count, 2);
        // The rows point at the catalogue's own entries, so the catalogue must outlive the rows.
        EXPECT_EQ (rows[1].entries[1], &catalogue.categories[0].entries[1]);
        EXPECT_EQ (rows[2].name, "Two");
        EXPECT_EQ (rows[2].count, 1);
        EXPECT_EQ (rows[0].entries, catalogue.allEntries());
        EXPECT_EQ (defaultCategoryIndex (rows), c.opensOn);
    }
}

TEST (BrowserOrder, AnUnavailablePresetIsNeitherChosenNorAuditioned)
{
    ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    // Here availability means being embedded. gone.xml is asserted below to be unavailable, while
    // murk_line.xml is the preset later loaded.
    const auto catalogue = quarvex::presets::Catalogue::loadFromText (
        "<presetManifest version=\"1\"><category id=\"c\" name=\"C\" displayCount=\"2\">"
        "<preset xml=\"gone.xml\" displayName=\"a gone\"/><preset xml=\"murk_line.xml\" displayName=\"murk line\"/>"
        "</category></presetManifest>",
        [] (const juce::String& xml) { return quarvex::presets::isEmbeddedPresetXml (xml); });
    ASSERT_FALSE (catalogue.categories[0].entries[0].available);

    BrowseView view (processor, catalogue);
    view.setBounds (0, 0, 1100, 620);
    juce::StringArray events;
    view.onPresetLoaded = [&] (const juce::String& xml) { events.add (xml); };
    view.onClose = [&] { events.add ("close"); };
    auto& list = view.getImpl().presetList;
    ASSERT_EQ (list.entries[0]->xml, "gone.xml");

    // The state is taken before any gesture, so it can be compared whole afterwards.
    const auto before = processor.getStateXml();
    uitest::click (list, list.auditionBounds (0).getCentre().toFloat());
    EXPECT_EQ (list.auditionIndex, 0);   // the mark still toggles
    // x = 100 lies left of the audition box, so the double click lands on the row itself.
    uitest::doubleClick (list, list.rowBounds (0).getCentre().withX (100).toFloat());
    // The view still reports Return as handled, yet the events and state checks below show nothing
    // was loaded or closed.
    EXPECT_TRUE (uitest::pressKey (view, juce::KeyPress::returnKey));
    EXPECT_TRUE (events.isEmpty());
    EXPECT_TRUE (processor.getStateXml()->isEquivalentTo (before.get(), false));
    EXPECT_FALSE (processor.presetDirty.load());   // nothing was auditioned

    // The available one next to it is chosen as usual.
    EXPECT_TRUE (uitest::pressKey (view, juce::KeyPress::downKey));
    EXPECT_TRUE (uitest::pressKey (view, juce::KeyPress::returnKey));
    EXPECT_EQ (events, juce::StringArray ("murk_line.xml", "close"));
    EXPECT_TRUE (browsertest::holdsPreset (processor, "murk_line.xml"));
}
