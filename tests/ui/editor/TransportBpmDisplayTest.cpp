/*
 * Tests the tempo display that is bound to the processor's parameter tree. It checks how the value
 * is formatted and clamped, its colours when synced or free, and editing through a double-click
 * field that accepts only digits and the point. Return or a focus loss writes "lfoSyncBpm" as one
 * begin, value, end gesture, and Escape writes nothing. A field still open when the display is
 * destroyed writes nothing. The fixture builds one processor and takes a reference to its tempo
 * parameter. The display and the gesture recorder are built on that processor, so each test sees
 * the same parameter the display writes.
 */
#include "ui/editor/TransportBpmDisplay.h"
#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "EditorTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "ui/widgets/TestTreeProcessor.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;

namespace
{
struct TransportBpmDisplayTest : ::testing::Test
{
    // Every fixture display starts at 92x36, visible and editable, so a double-click in any test
    // opens the field unless the test turns editing off first.
    TransportBpmDisplayTest()
    {
        display.setSize (92, 36);
        display.setVisible (true);
        display.setEditable (true);
    }

    // Turns the stored 0..1 value back into BPM, so the parameter can be compared directly with
    // typed tempos such as 150.
    float syncBpm() const { return tempo.convertFrom0to1 (tempo.getValue()); }

    // Opens the field with a double-click and types the text over the selected tempo.
    void type (const juce::String& text)
    {
        // The point (40, 18) falls inside the value row at (8, 14, 76, 20). Because this helper
        // returns void, a failed ASSERT_TRUE here only leaves the helper.
        uitest::doubleClick (display, { 40.0f, 18.0f });
        ASSERT_TRUE (display.isEditing());
        // The field opens with its whole text selected, so inserting replaces the old tempo rather
        // than adding to it.
        display.getEditor()->insertTextAtCaret (text);
    }

    void pressInField (int keyCode)
    {
        ASSERT_NE (display.getEditor(), nullptr);
        uitest::pressKey (*display.getEditor(), keyCode);
        // Commit and cancel only take effect once the key's message has run, so the queue is
        // drained before the test checks the state.
        uitest::runPendingMessages();
    }

    juce::Image paint() { return uitest::paintComponent (display, 1.0f, palette::background); }

    // The members are built in declaration order. The processor must come before the tempo
    // reference, the display and the recorder, because all three are built from it.
    QuarvexAudioProcessor processor;
    juce::RangedAudioParameter& tempo = *processor.parameters.getParameter ("lfoSyncBpm");
    TransportBpmDisplay display { processor.parameters };
    uitest::GestureRecorder recorder { processor };
};

TEST_F (TransportBpmDisplayTest, TempoTextHasOneDecimalBelowAHundredWhateverTheLocale)
{
    struct Case { double bpm; const char* text; };
    const Case cases[] {
        { 87.5, "87.5" }, { 99.5, "99.5" }, { 40.0, "40.0" }, { 99.94, "99.9" },
        { 100.0, "100" }, { 120.0, "120" }, { 128.5, "128" }, { 240.0, "240" },
    };

    // Under a comma locale, 87.5 must still read "87.5" and not "87,5".
    editortest::ScopedCommaLocale locale;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // From 100 upwards no decimal is shown, so 128.5 gives "128". Below 100 one decimal is
        // kept, so 99.94 gives "99.9" and 40 gives "40.0".
        EXPECT_EQ (TransportBpmDisplay::formatBpm (c.bpm), c.text);

        // Drawn in the value row under the caption.
        display.setSynced (true);
        display.setBpm (c.bpm);
        // The expected image is the text in the Value font and textSecondary at (8, 14, 76, 20) on
        // controlFill. Only the band from y = 16 is compared.
        const auto expected = uitest::paintToImage (92, 36, [&] (juce::Graphics& g)
        {
            g.setFont (makeFont (FontRole::Value));
            g.setColour (palette::textSecondary);
            g.drawText (c.text, juce::Rectangle<int> (8, 14, 76, 20), juce::Justification::centredLeft, true);
        }, 1.0f, palette::controlFill);
        EXPECT_TRUE (editortest::samePixels (paint(), expected, { 8, 16, 76, 16 }));
    }
}

// The range is 40..240 BPM: 300 gives 240, while both 20 and -5 give 40.
TEST_F (TransportBpmDisplayTest, SetBpmClampsToTheTempoRange)
{
    struct Case { double given, shown; };
    const Case cases[] { { 300.0, 240.0 }, { 20.0, 40.0 }, { 87.5, 87.5 }, { 240.0, 240.0 }, { -5.0, 40.0 } };

    for (const auto& c : cases)
    {
        display.setBpm (c.given);
        EXPECT_DOUBLE_EQ (display.bpm, c.shown) << c.given;
    }
}

// When synced, the "BPM" caption is textMuted and the tempo is textSecondary. When free, both are
// textDisabled.
TEST_F (TransportBpmDisplayTest, CaptionAndTempoAreLitOnlyWhileSynced)
{
    struct Case { bool synced; juce::Colour caption, value; };
    const Case cases[] {
        { true, palette::textMuted, palette::textSecondary },
        { false, palette::textDisabled, palette::textDisabled },
    };

    display.setBpm (120.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.synced ? "synced" : "free");
        display.setSynced (c.synced);
        const auto image = paint();
        const auto expected = uitest::paintToImage (92, 36, [&] (juce::Graphics& g)
        {
            g.setFont (makeFont (FontRole::MicroLabel));
            g.setColour (c.caption);
            g.drawText ("BPM", juce::Rectangle<int> (8, 2, 76, 12), juce::Justification::centredLeft, true);
            g.setFont (makeFont (FontRole::Value));
            g.setColour (c.value);
            g.drawText ("120", juce::Rectangle<int> (8, 14, 76, 20), juce::Justification::centredLeft, true);
        }, 1.0f, palette::controlFill);

        // The compared band (8, 2, 76, 30) covers the caption row from y = 2 and the value row
        // down to y = 32.
        EXPECT_TRUE (editortest::samePixels (image, expected, { 8, 2, 76, 30 }));

        // Frame: the line colour round the control fill.
        EXPECT_EQ (image.getPixelAt (46, 0), palette::line);
        // (46, 0) lies on the top edge and should hold the frame colour. (88, 30) lies inside the
        // frame and should hold the fill.
        EXPECT_EQ (image.getPixelAt (88, 30), palette::controlFill);
    }
}

// The field text keeps one decimal even at 120 ("120.0"), unlike the drawn text. The field sits 6
// px in from each side and 4 px from the top and bottom of the 92x36 display.
TEST_F (TransportBpmDisplayTest, ADoubleClickOpensTheFieldOnlyWhenEditable)
{
    display.setEditable (false);
    uitest::doubleClick (display, { 40.0f, 18.0f });
    EXPECT_FALSE (display.isEditing());

    display.setEditable (true);
    display.setBpm (120.0);
    uitest::doubleClick (display, { 40.0f, 18.0f });
    ASSERT_TRUE (display.isEditing());

    auto& field = *display.getEditor();
    EXPECT_EQ (field.getText(), "120.0");
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 5));
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (6, 4, 80, 28));
    EXPECT_FALSE (field.isMultiLine());

    // Only digits and the point get in.
    field.setText ({});
    // Letters, the minus sign, the comma and the space are dropped, so "1a2-3,4.5 " becomes
    // "1234.5".
    field.insertTextAtCaret ("1a2-3,4.5 ");
    EXPECT_EQ (field.getText(), "1234.5");

    // A second double-click keeps the same field; while editing only the frame is painted.
    uitest::doubleClick (display, { 40.0f, 18.0f });
    EXPECT_EQ (display.getEditor(), &field);
    display.setSynced (true);
    // Calling paint directly draws the display without its child field. With the field open,
    // neither text colour may appear.
    const auto frameOnly = uitest::paintToImage (92, 36, [&] (juce::Graphics& g) { display.paint (g); }, 1.0f, palette::background);
    EXPECT_FALSE (editortest::containsColour (frameOnly, { 8, 2, 76, 32 }, palette::textSecondary));
    EXPECT_FALSE (editortest::containsColour (frameOnly, { 8, 2, 76, 32 }, palette::textMuted));
}

// Each case starts again from 120 BPM with an empty recorder. "300" is clamped to 240, "12" to 40,
// and "140." reads as 140.
TEST_F (TransportBpmDisplayTest, ReturnWritesTheTypedTempoClampedAsOneGesture)
{
    struct Case { const char* typed; float tempo; bool changes; };
    const Case cases[] {
        { "300", 240.0f, true },
        { "12", 40.0f, true },
        { ".", 40.0f, true },     // a lone point reads as 0
        { "87.5", 87.5f, true },
        { "140.", 140.0f, true },
        { "", 120.0f, false },    // nothing typed: nothing changes
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
        tempo.setValueNotifyingHost (tempo.convertTo0to1 (120.0f));
        display.setBpm (120.0);
        recorder.clear();

        type (c.typed);
        // Spaces alone count as nothing typed, so the case leaves the tempo at 120 and records no
        // gesture.
        if (juce::String (c.typed).isEmpty())
            display.getEditor()->setText ("   ");
        pressInField (juce::KeyPress::returnKey);

        EXPECT_FALSE (display.isEditing());
        EXPECT_FLOAT_EQ (syncBpm(), c.tempo);
        EXPECT_DOUBLE_EQ (display.bpm, c.tempo);
        // The recorded value is the clamped tempo's 0..1 position, written to three decimals
        // between the begin and end events.
        const auto expected = c.changes ? "lfoSyncBpm:begin lfoSyncBpm:" + juce::String (tempo.convertTo0to1 (c.tempo), 3) + " lfoSyncBpm:end"
                                        : juce::String();
        EXPECT_EQ (recorder.summary(), expected);
    }
}

TEST_F (TransportBpmDisplayTest, EscapeLeavesEverythingAsItWas)
{
    display.setBpm (120.0);
    type ("95");
    pressInField (juce::KeyPress::escapeKey);

    EXPECT_FALSE (display.isEditing());
    EXPECT_FLOAT_EQ (syncBpm(), 120.0f);
    EXPECT_DOUBLE_EQ (display.bpm, 120.0);
    EXPECT_EQ (recorder.summary(), "");

    // The tempo text is back once the field has gone.
    display.setSynced (true);
    // Once the field has closed, the tempo text is drawn again in textSecondary in the value row.
    EXPECT_TRUE (editortest::containsColour (paint(), { 8, 14, 76, 20 }, palette::textSecondary));
}

TEST_F (TransportBpmDisplayTest, LosingTheFocusCommitsLikeReturn)
{
    type ("150");
    // focusLost is called directly, as a mouse click elsewhere would call it. The commit still
    // waits for the queued message.
    display.getEditor()->focusLost (juce::Component::focusChangedByMouseClick);
    uitest::runPendingMessages();

    EXPECT_FALSE (display.isEditing());
    EXPECT_FLOAT_EQ (syncBpm(), 150.0f);
    EXPECT_EQ (recorder.summary ("lfoSyncBpm"), "begin " + juce::String (tempo.convertTo0to1 (150.0f), 3) + " end");
}

// Owning the display through a unique_ptr lets the test destroy it between the Return key and the
// queued commit.
TEST_F (TransportBpmDisplayTest, AFieldOpenWhenTheDisplayGoesWritesNothing)
{
    auto owned = std::make_unique<TransportBpmDisplay> (processor.parameters);
    owned->setSize (92, 36);
    owned->setEditable (true);
    uitest::doubleClick (*owned, { 40.0f, 18.0f });
    ASSERT_TRUE (owned->isEditing());
    owned->getEditor()->insertTextAtCaret ("200");

    // Return pressed, then the display destroyed before the key's message runs.
    uitest::pressKey (*owned->getEditor(), juce::KeyPress::returnKey);
    owned.reset();
    uitest::runPendingMessages();

    // This test never sets the tempo, so it still reads its starting 120 BPM, and no gesture was
    // started.
    EXPECT_FLOAT_EQ (syncBpm(), 120.0f);
    EXPECT_EQ (recorder.summary(), "");
}

// The tree here has only "other", so there is no tempo parameter to write. The typed 90 is still
// kept as the shown tempo, and "other" stays at 0.5.
TEST (TransportBpmDisplayWithoutTempo, ATypedTempoIsShownEvenWithoutTheParameter)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "other", 1 }, "other", 0.0f, 1.0f, 0.5f));
    TestTreeProcessor processor (std::move (layout));
    TransportBpmDisplay display (processor.tree);
    display.setSize (92, 36);
    display.setEditable (true);

    uitest::doubleClick (display, { 40.0f, 18.0f });
    display.getEditor()->insertTextAtCaret ("90");
    uitest::pressKey (*display.getEditor(), juce::KeyPress::returnKey);
    uitest::runPendingMessages();

    EXPECT_FALSE (display.isEditing());
    EXPECT_DOUBLE_EQ (display.bpm, 90.0);
    EXPECT_FLOAT_EQ (processor.tree.getParameter ("other")->getValue(), 0.5f);
}
} // namespace
