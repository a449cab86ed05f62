// The shared helpers of the user-interface tests do what later tests rely on.
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "ui/widgets/Clipboard.h"

#include <gtest/gtest.h>

namespace
{
// Writes each delivered mouse or key event as one text line, so a test can compare the whole
// sequence with a single string; the 100 x 50 bounds keep every test point inside.
struct InputRecorder : juce::Component
{
    InputRecorder() { setBounds (0, 0, 100, 50); }

    void record (const char* what, const juce::MouseEvent& e)
    {
        // A line looks like "down 10,40 clicks 1", with " dragged", " right" and " alt" added only
        // when those flags are set.
        log.add (juce::String (what) + " " + juce::String (e.position.x) + "," + juce::String (e.position.y)
                 + " clicks " + juce::String (e.getNumberOfClicks()) + (e.mouseWasDraggedSinceMouseDown() ? " dragged" : "")
                 + (e.mods.isRightButtonDown() ? " right" : "") + (e.mods.isAltDown() ? " alt" : ""));
        // Checks that the helpers address the event to this component itself and not to a parent.
        EXPECT_EQ (e.eventComponent, this);
    }

    void mouseDown (const juce::MouseEvent& e) override { record ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override
    {
        record ("drag", e);
        // Keeps the vertical distance from the press; a drag from y 40 to y 20 gives -20.
        dragDistance = e.getDistanceFromDragStartY();
    }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { record ("double", e); }
    // Only deltaY is logged, so a 0.5 wheel step shows as "wheel 0.5".
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { log.add ("wheel " + juce::String (w.deltaY)); }
    bool keyPressed (const juce::KeyPress& key) override
    {
        log.add ("key " + key.getTextDescription());
        // Claims only Return, so the tests can see that pressKey passes back what keyPressed
        // returned.
        return key.getKeyCode() == juce::KeyPress::returnKey;
    }

    juce::StringArray log;
    int dragDistance = 0;
};
} // namespace

// Both outer calls are queued before the run, while "posted by first" is queued during it, so it
// runs after "second"; the second run returns false because nothing is left to run.
TEST (UiTestSupportTest, RunPendingMessagesRunsPostedCallsAndWhatTheyPost)
{
    juce::StringArray ran;
    juce::MessageManager::callAsync ([&ran]
    {
        ran.add ("first");
        juce::MessageManager::callAsync ([&ran] { ran.add ("posted by first"); });
    });
    juce::MessageManager::callAsync ([&ran] { ran.add ("second"); });

    EXPECT_TRUE (uitest::runPendingMessages());
    EXPECT_EQ (ran.joinIntoString (", "), "first, second, posted by first");
    EXPECT_FALSE (uitest::runPendingMessages());
}

TEST (UiTestSupportTest, GestureRecorderKeepsTheOrderPerParameter)
{
    QuarvexAudioProcessor processor;
    uitest::GestureRecorder recorder (processor);
    auto* cutoff = processor.parameters.getParameter ("filterCutoff");
    auto* reso = processor.parameters.getParameter ("filterReso");
    ASSERT_NE (cutoff, nullptr);
    ASSERT_NE (reso, nullptr);

    // The cutoff gesture encloses a reso change, so the per-parameter summaries split the two
    // apart while the full summary keeps their interleaving; values print with three decimals.
    cutoff->beginChangeGesture();
    cutoff->setValueNotifyingHost (0.25f);
    reso->setValueNotifyingHost (0.5f);
    cutoff->setValueNotifyingHost (0.75f);
    cutoff->endChangeGesture();

    EXPECT_EQ (recorder.summary ("filterCutoff"), "begin 0.250 0.750 end");
    EXPECT_EQ (recorder.summary ("filterReso"), "0.500");
    EXPECT_EQ (recorder.summary(), "filterCutoff:begin filterCutoff:0.250 filterReso:0.500 filterCutoff:0.750 filterCutoff:end");

    recorder.clear();
    EXPECT_TRUE (recorder.events().empty());

    // Parameters outside a processor are told apart by their ids.
    juce::AudioParameterFloat a ("a", "A", 0.0f, 1.0f, 0.0f), b ("b", "B", 0.0f, 1.0f, 0.0f);
    // A recorder built without a processor takes parameters one by one and prefixes each event
    // with the parameter's id.
    uitest::GestureRecorder standalone;
    standalone.attach (a);
    standalone.attach (b);
    b.beginChangeGesture();
    a.setValueNotifyingHost (1.0f);
    b.endChangeGesture();
    EXPECT_EQ (standalone.summary(), "b:begin a:1.000 b:end");
}

TEST (UiTestSupportTest, MouseHelpersDeliverWhatJuceWould)
{
    InputRecorder c;

    // A drag sends a down at the start, one drag per listed point and an up at the last point;
    // from the first drag on, every event reports having been dragged.
    uitest::drag (c, { 10, 40 }, { { 10, 30 }, { 12, 20 } });
    EXPECT_EQ (c.log.joinIntoString ("; "), "down 10,40 clicks 1; drag 10,30 clicks 1 dragged; drag 12,20 clicks 1 dragged; up 12,20 clicks 1 dragged");
    EXPECT_EQ (c.dragDistance, -20);

    c.log.clear();
    // The modifiers go with both the down and the up event.
    uitest::click (c, { 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ (c.log.joinIntoString ("; "), "down 5,5 clicks 1 right alt; up 5,5 clicks 1 right alt");

    c.log.clear();
    uitest::doubleClick (c, { 7, 8 });
    // Two full press and release pairs with click counts 1 and 2, and mouseDoubleClick last.
    EXPECT_EQ (c.log.joinIntoString ("; "), "down 7,8 clicks 1; up 7,8 clicks 1; down 7,8 clicks 2; up 7,8 clicks 2; double 7,8 clicks 2");

    c.log.clear();
    // The wheel and both key presses build one log, so the join shows their order too.
    uitest::wheel (c, { 1, 1 }, 0.5f);
    EXPECT_TRUE (uitest::pressKey (c, juce::KeyPress::returnKey));
    EXPECT_FALSE (uitest::pressKey (c, juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (c.log.joinIntoString ("; "), "wheel 0.5; key return; key shift + cursor up");
}

TEST (UiTestSupportTest, FakeClipboardReplacesTheSystemOneWhileItLives)
{
    using quarvex::ui::widgets::clipboard;
    // The address of the real clipboard, taken before any fake exists, to check that it comes back
    // afterwards.
    auto* system = &clipboard();

    {
        // The fake starts with the given text, and copyText both replaces that text and raises the
        // copies count.
        uitest::ScopedFakeClipboard fake ("12.5 kHz");
        EXPECT_EQ (&clipboard(), &fake);
        EXPECT_EQ (clipboard().getText(), "12.5 kHz");
        clipboard().copyText ("440");
        EXPECT_EQ (fake.text, "440");
        EXPECT_EQ (fake.copies, 1);

        {
            // Fakes nest: the inner one takes over, and its destructor hands back the outer fake,
            // not the system clipboard.
            uitest::ScopedFakeClipboard inner;
            EXPECT_EQ (&clipboard(), &inner);
        }
        EXPECT_EQ (&clipboard(), &fake);
    }

    EXPECT_EQ (&clipboard(), system);
}

TEST (UiTestSupportTest, FlattenMenuListsItemsWithTheirState)
{
    juce::PopupMenu sub;
    sub.addItem (101, "Velocity", true, true);
    sub.addItem (102, "Key", false);

    juce::PopupMenu menu;
    menu.addSectionHeader ("Cutoff");
    menu.addItem (1, "Reset to default");
    menu.addSeparator();
    menu.addSubMenu ("Modulate from", sub);
    menu.addItem (5, "MIDI learn", false, false);

    // Submenu items follow their parent entry at depth 1. Headers, separators and the submenu
    // entry itself carry id 0.
    const auto records = uitest::flattenMenu (menu);
    juce::StringArray lines;

    for (const auto& r : records)
        lines.add (juce::String (r.depth) + " " + juce::String (r.id) + " '" + r.text + "'"
                   + (r.enabled ? "" : " disabled") + (r.ticked ? " ticked" : "") + (r.separator ? " separator" : "")
                   + (r.sectionHeader ? " header" : "") + (r.hasSubMenu ? " submenu" : ""));

    EXPECT_EQ (lines.joinIntoString ("\n"), "0 0 'Cutoff' header\n"
                                            "0 1 'Reset to default'\n"
                                            "0 0 '' separator\n"
                                            "0 0 'Modulate from' submenu\n"
                                            "1 101 'Velocity' ticked\n"
                                            "1 102 'Key' disabled\n"
                                            "0 5 'MIDI learn' disabled");

    // findMenuItem matches on text, submenu items included, and returns null when no item has that
    // text.
    ASSERT_NE (uitest::findMenuItem (records, "Key"), nullptr);
    EXPECT_EQ (uitest::findMenuItem (records, "Key")->id, 102);
    EXPECT_EQ (uitest::findMenuItem (records, "Paste"), nullptr);
}

TEST (UiTestSupportTest, PaintToImageScalesLogicalCoordinates)
{
    // A logical size of 10 x 5 at scale 2 gives a 20 x 10 image, and the 3 x 2 logical rectangle
    // covers 6 x 4 = 24 pixels.
    const auto image = uitest::paintToImage (10, 5, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.fillRect (2, 1, 3, 2);
    }, 2.0f, juce::Colours::black);

    EXPECT_EQ (image.getWidth(), 20);
    EXPECT_EQ (image.getHeight(), 10);
    // countInk counts the pixels that differ from the given ground, here black.
    EXPECT_EQ (uitest::countInk (image, juce::Colours::black), 6 * 4);
    // Pixel (4, 2) is logical (2, 1), the rectangle's first corner, while pixel (3, 2) lies half a
    // logical unit to its left and stays black.
    EXPECT_EQ (image.getPixelAt (4, 2), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (3, 2), juce::Colours::black);
}
