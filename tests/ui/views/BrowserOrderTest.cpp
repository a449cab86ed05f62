// The browser's A to Z order on a catalogue made for it: natural order, case-insensitive,
// and stable for equal names.

#include "BrowserFixture.h"

using namespace quarvex::ui::views;
using browsertest::ScopedTemporaryHome;

namespace
{
quarvex::presets::Catalogue catalogueOf (const juce::StringArray& names)
{
    juce::String text = "<presetManifest version=\"1\"><category id=\"c\" name=\"C\" displayCount=\"0\">";

    for (int i = 0; i < names.size(); ++i)
        text << "<preset xml=\"p" << i << ".xml\" flagship=\"0\" displayName=\"" << names[i] << "\"><description>d" << i
             << "</description></preset>";

    text << "</category></presetManifest>";
    return quarvex::presets::Catalogue::loadFromText (text, [] (const juce::String&) { return true; });
}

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

    view.getImpl().toggleSortMode();
    juce::StringArray catalogueOrder;
    for (int i = 0; i < names.size(); ++i)
        catalogueOrder.add ("p" + juce::String (i) + ".xml");
    EXPECT_EQ (shownFiles (view), catalogueOrder);
}
