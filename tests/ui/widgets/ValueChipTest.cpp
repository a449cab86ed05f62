/*
 * Checks ValueChip, a small control bound to one parameter that shows the value as text and
 * changes it by click, vertical drag, wheel, arrow keys or an inline text editor, and that takes
 * drops of modulation sources. The fixture gives each test a fresh QuarvexAudioProcessor and a
 * GestureRecorder whose summary lists every begin, value and end as text, so tests check both the
 * new value and that each user action opens and closes exactly one gesture. DeletionWatch wraps
 * the inline editor's callbacks to show the chip never deletes the editor while one of them is
 * running. Retired editors are deleted by a posted message, and repaints wait for a display tick,
 * so tests run the queue or the tick by hand before checking.
 */
#include "ui/widgets/ValueChip.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ValueFormatter.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "support/RepaintCounter.h"
#include "TestTreeProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>

using namespace quarvex::ui;
using quarvex::ui::widgets::ValueChip;

namespace
{
// Modifier sets for the key and drag cases; the mouse sets include the left button, since a drag
// needs it held.
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys leftWithAlt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };
const juce::ModifierKeys leftWithShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

// Builds drag details carrying just a description; the source component is null and the position
// is fixed at 10, 10.
juce::DragAndDropTarget::SourceDetails dragOf (const juce::var& description)
{
    return { description, nullptr, { 10, 10 } };
}

// The brightest pixel of an area: the text colour where a glyph covers whole pixels.
juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts from black, so an area with nothing brighter returns black; the area is first clipped
    // to the image so a rectangle reaching past its edge reads no pixel outside it.
    juce::Colour best = juce::Colours::black;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (x, y);

    return best;
}

// Rows of the area holding text ink (pixels brighter than anything the background paints).
int inkRows (const juce::Image& image, juce::Rectangle<int> area)
{
    int rows = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f)
            {
                ++rows;
                break;
            }

    return rows;
}

// Notes whether an editor is deleted while one of its callbacks is still running.
struct DeletionWatch final : juce::ComponentListener
{
    // Records the deletion, and whether a wrapped callback was running at that moment.
    void componentBeingDeleted (juce::Component&) override
    {
        deleted = true;
        deletedInsideCallback = insideCallback;
    }

    // Wraps an editor callback so that the watch knows when it runs.
    void wrap (std::function<void()>& callback)
    {
        // When the callback is missing, the failed assertion returns from wrap at once and leaves
        // it unwrapped.
        ASSERT_TRUE (callback != nullptr);
        // The chip's handler is captured by copy before the slot is replaced, so the wrapper calls
        // it rather than itself; the flag is set around the call.
        callback = [this, original = callback]
        {
            insideCallback = true;
            original();
            insideCallback = false;
        };
    }

    // Must be called after the chip has set the editor's callbacks, since it wraps whatever is in
    // them; all three ways an edit can end are covered.
    void watch (juce::TextEditor& editor)
    {
        editor.addComponentListener (this);
        wrap (editor.onReturnKey);
        wrap (editor.onEscapeKey);
        wrap (editor.onFocusLost);
    }

    bool insideCallback = false, deleted = false, deletedInsideCallback = false;
};

struct ValueChipTest : ::testing::Test
{
    // The destructor body runs before the members are destroyed, so editors retired through posted
    // messages are deleted while the processor still exists.
    ~ValueChipTest() override { uitest::runPendingMessages(); }

    // The failed expectation names the missing id in its message.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void setNormalised (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }
    // Converts a plain value through the parameter's own range; for example, 2350 Hz on
    // filterCutoff becomes its normalised position before it is set.
    void setPlain (const juce::String& id, float plain) { setNormalised (id, parameter (id).convertTo0to1 (plain)); }
    float normalised (const juce::String& id) { return parameter (id).getValue(); }

    // An empty label makes the chip use the parameter id as its title, as ConstructionAndBinding
    // shows.
    std::unique_ptr<ValueChip> makeChip (const char* id, const char* label = "")
    {
        return std::make_unique<ValueChip> (processor.parameters, id, label);
    }

    QuarvexAudioProcessor processor;
    // Built from the processor and declared after it, so it is destroyed first; it records the
    // gestures of every parameter for the whole test.
    uitest::GestureRecorder recorder { processor };
};

TEST_F (ValueChipTest, ConstructionAndBinding)
{
    // A default-constructed chip has no parameter and shows empty text, yet still gets its 87 by
    // 22 size, focus, cursor and help text.
    ValueChip unbound;
    EXPECT_EQ (unbound.getWidth(), 87);
    EXPECT_EQ (unbound.getHeight(), 22);
    EXPECT_TRUE (unbound.getWantsKeyboardFocus());
    EXPECT_TRUE (unbound.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (unbound.getHelpText(), "Drag vertically, use arrow keys, or double-click to type a value.");
    EXPECT_EQ (unbound.getParameter(), nullptr);
    EXPECT_EQ (unbound.displayText(), "");

    auto chip = makeChip ("filterEnabled", "ON");
    EXPECT_EQ (chip->getParameter(), &parameter ("filterEnabled"));
    EXPECT_EQ (chip->getTitle(), "ON");

    // Rebinding with an empty label makes the title the parameter id.
    chip->bindParameter (processor.parameters, "oscDrift", "");
    EXPECT_EQ (chip->getParameter(), &parameter ("oscDrift"));
    EXPECT_EQ (chip->getTitle(), "oscDrift");

    // Binding to an unknown id drops the old parameter instead of keeping it, and the text goes
    // empty.
    chip->bindParameter (processor.parameters, "noSuchParameter", "X");
    EXPECT_EQ (chip->getParameter(), nullptr);
    EXPECT_EQ (chip->displayText(), "");
}

TEST_F (ValueChipTest, DisplayText)
{
    // Each case sets the plain value before building the chip. Choices show their item names in
    // upper case, bools show ON or OFF, and cutoff shows in kHz with two decimals (2350 gives 2.35
    // kHz). Noise routing shows as a percent (0.35 gives 35%), and the LFO rate shows in Hz.
    struct Case { const char* id; float plain; const char* text; };
    const Case cases[] {
        { "osc1Wave", 0.0f, "SAW" },
        { "osc1Wave", 3.0f, "SINEPULSE" },
        { "subRouting", 1.0f, "POST FILTER" },
        { "filterEnabled", 1.0f, "ON" },
        { "filterEnabled", 0.0f, "OFF" },
        { "filterCutoff", 2350.0f, "2.35 kHz" },
        { "noiseRouting", 0.35f, "35%" },
        { "lfo1Rate", 1.0f, "1.00 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        setPlain (c.id, c.plain);
        // fromUTF8 keeps expected texts exact even if they hold characters outside ASCII.
        EXPECT_EQ (makeChip (c.id)->displayText(), juce::String::fromUTF8 (c.text));
    }
}

TEST_F (ValueChipTest, LfoRateTextFollowsTheSyncSwitch)
{
    setPlain ("lfo1Rate", 1.0f);
    auto chip = makeChip ("lfo1Rate", "RATE");
    EXPECT_EQ (chip->displayText(), "1.00 Hz");

    setPlain ("lfo1Sync", 1.0f);
    // With sync on, the same rate parameter is shown as a note division chosen from its normalised
    // value, and the chip updates without being rebuilt.
    EXPECT_EQ (chip->displayText(), juce::String (syncDivisionLabel (normalised ("lfo1Rate"))));

    for (float n : { 0.0f, 0.5f, 1.0f })
    {
        setNormalised ("lfo1Rate", n);
        const auto& range = parameter ("lfo1Rate").getNormalisableRange();
        // The chip must agree with lfoRateText in synced mode at the bottom, middle and top of the
        // range.
        EXPECT_EQ (chip->displayText(), lfoRateText (range.convertFrom0to1 (n), range, true));
    }

    // The loop leaves the rate at normalised 1, the top of the range: 1/32 when synced and 20.00
    // Hz when free.
    EXPECT_EQ (chip->displayText(), "1/32");
    setPlain ("lfo1Sync", 0.0f);
    EXPECT_EQ (chip->displayText(), "20.00 Hz");
}

// A private tree holds parameters the plug-in lacks. One with no text function falls back to two
// fixed decimals, so -2.5 matches formatFixed. One with a string-from-value function uses it,
// giving 2.5 units.
TEST (ValueChip, TextOfParametersWithoutAFormatterRule)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "bare", 1 }, "bare", juce::NormalisableRange<float> (-10.0f, 10.0f), -2.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "worded", 1 }, "worded", juce::NormalisableRange<float> (0.0f, 10.0f), 2.5f,
                                                             juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float v, int) { return juce::String (v, 1) + " units"; })));
    TestTreeProcessor test (std::move (layout));

    EXPECT_EQ (ValueChip (test.tree, "bare", "").displayText(), formatFixed (-2.5, 2));
    EXPECT_EQ (ValueChip (test.tree, "worded", "").displayText(), "2.5 units");
}

TEST_F (ValueChipTest, PreferredWidth)
{
    auto labelled = makeChip ("filterEnabled", "ON");
    auto bare = makeChip ("filterEnabled", "");
    // The label is measured after upper-casing, in the label font, and the value in the value
    // font, each rounded up to whole pixels.
    const int labelWidth = (int) std::ceil (makeFont (FontRole::Label).getStringWidthFloat (applyRoleCase (FontRole::Label, "ON")));
    const int valueWidth = (int) std::ceil (makeFont (FontRole::Value).getStringWidthFloat ("ON"));

    // Without a label the width is 8 + value + 2; a label adds its width and a 16 px gap. An
    // unbound chip has no text, giving 8 + 0 + 2 = 10.
    EXPECT_EQ (bare->preferredWidth(), 8 + valueWidth + 2);
    EXPECT_EQ (labelled->preferredWidth(), labelWidth + 16 + valueWidth + 2);

    ValueChip unbound;
    EXPECT_EQ (unbound.preferredWidth(), 10);
}

TEST_F (ValueChipTest, ClickTogglesABoolInOneGesture)
{
    auto chip = makeChip ("filterEnabled", "ON");
    EXPECT_EQ (chip->displayText(), "ON");

    // filterEnabled starts ON, so the first click writes 0 and the second writes 1; each click is
    // its own begin, value and end.
    uitest::click (*chip, { 40.0f, 11.0f });
    EXPECT_EQ (chip->displayText(), "OFF");
    uitest::click (*chip, { 40.0f, 11.0f });
    EXPECT_EQ (chip->displayText(), "ON");
    EXPECT_EQ (recorder.summary(), "filterEnabled:begin filterEnabled:0.000 filterEnabled:end "
                                   "filterEnabled:begin filterEnabled:1.000 filterEnabled:end");

    // Space toggles too.
    recorder.clear();
    // Space toggles a bool in one gesture, where on other parameters it opens the editor.
    EXPECT_TRUE (uitest::pressKey (*chip, juce::KeyPress::spaceKey));
    EXPECT_EQ (recorder.summary(), "filterEnabled:begin filterEnabled:0.000 filterEnabled:end");
    EXPECT_FALSE (chip->isInlineEditorOpen());
}

TEST_F (ValueChipTest, DoubleClickOnABoolTogglesTwiceThenEdits)
{
    auto chip = makeChip ("driveEnabled", "ON");
    // The double-click arrives as two clicks, each toggling, and then opens the editor; the bool
    // ends where it started and is shown as 1.0000 with four decimals.
    uitest::doubleClick (*chip, { 40.0f, 11.0f });

    EXPECT_EQ (recorder.summary ("driveEnabled"), "begin 0.000 end begin 1.000 end");
    ASSERT_TRUE (chip->isInlineEditorOpen());
    EXPECT_EQ (chip->getInlineEditor()->getText(), "1.0000");
    // The editor fills the 87 by 22 chip less 4 px on each side and 2 px above and below, giving
    // 79 by 18.
    EXPECT_EQ (chip->getInlineEditor()->getBounds(), juce::Rectangle<int> (4, 2, 79, 18));
}

TEST_F (ValueChipTest, AltClickResetsWithoutADrag)
{
    setNormalised ("oscDrift", 0.5f);
    recorder.clear();
    auto chip = makeChip ("oscDrift");

    // Alt held at the press resets to the default, 0 for oscDrift, and the 100 px drag that
    // follows changes nothing and adds no second gesture.
    uitest::drag (*chip, { 40.0f, 11.0f }, { { 40.0f, -89.0f } }, leftWithAlt);
    EXPECT_FLOAT_EQ (normalised ("oscDrift"), 0.0f);
    EXPECT_EQ (recorder.summary(), "oscDrift:begin oscDrift:0.000 oscDrift:end");
}

TEST_F (ValueChipTest, VerticalDragIsOneGesture)
{
    struct Case { const char* name; float start; float dy; juce::ModifierKeys mods; float expected; };
    // Dragging changes the normalised value by 0.005 per pixel, or 0.0005 with shift: 50 px up
    // from 0.5 gives 0.75, 100 px up with shift gives 0.55, and 300 px clamps at 1 or 0.
    const Case cases[] {
        { "50 px up", 0.5f, -50.0f, uitest::leftButton, 0.75f },
        { "50 px down", 0.5f, 50.0f, uitest::leftButton, 0.25f },
        { "100 px up with shift", 0.5f, -100.0f, leftWithShift, 0.55f },
        { "past the top", 0.5f, -300.0f, uitest::leftButton, 1.0f },
        { "past the bottom", 0.5f, 300.0f, uitest::leftButton, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setNormalised ("oscDrift", c.start);
        auto chip = makeChip ("oscDrift");
        recorder.clear();

        // The drag moves halfway and then to the end, and upward movement means a negative dy.
        uitest::drag (*chip, { 40.0f, 11.0f }, { { 40.0f, 11.0f + c.dy * 0.5f }, { 40.0f, 11.0f + c.dy } }, c.mods);
        EXPECT_NEAR (normalised ("oscDrift"), c.expected, 1e-5f);

        const auto events = recorder.events();
        // Four events in every case, including the clamped ones: begin, a value for each of the
        // two moves, and end.
        ASSERT_EQ (events.size(), 4u) << recorder.summary();
        EXPECT_EQ (events.front().kind, uitest::GestureRecorder::Kind::begin);
        EXPECT_EQ (events.back().kind, uitest::GestureRecorder::Kind::end);
    }
}

TEST_F (ValueChipTest, DestroyingTheChipMidDragEndsTheGesture)
{
    auto chip = makeChip ("oscDrift");
    chip->mouseDown (uitest::mouseEvent (*chip, { 40.0f, 11.0f }));
    // A 10 px upward move from oscDrift's default of 0 gives 0.050; with no mouseUp the gesture
    // stays open.
    chip->mouseDrag (uitest::mouseEvent (*chip, { 40.0f, 1.0f }, uitest::leftButton, 1, true, juce::Point<float> { 40.0f, 11.0f }));
    EXPECT_EQ (recorder.summary(), "oscDrift:begin oscDrift:0.050");

    // Destroying the chip must send the end that the release would have sent.
    chip.reset();
    EXPECT_EQ (recorder.summary(), "oscDrift:begin oscDrift:0.050 oscDrift:end");
}

TEST_F (ValueChipTest, ClickOnAChoiceOpensAndClosesAGestureWithoutChange)
{
    auto chip = makeChip ("osc1Wave");
    uitest::click (*chip, { 40.0f, 11.0f });
    // A click on a choice opens and closes a gesture with no value between: it does not step the
    // item.
    EXPECT_EQ (recorder.summary(), "osc1Wave:begin osc1Wave:end");
}

TEST_F (ValueChipTest, WheelNudges)
{
    setNormalised ("oscDrift", 0.5f);
    recorder.clear();
    auto chip = makeChip ("oscDrift");

    // Each wheel event is its own gesture, moving the value by delta times 0.01: +0.5 from 0.5
    // gives 0.505, then -1.0 gives 0.495.
    uitest::wheel (*chip, { 40.0f, 11.0f }, 0.5f);
    EXPECT_NEAR (normalised ("oscDrift"), 0.505f, 1e-6f);
    uitest::wheel (*chip, { 40.0f, 11.0f }, -1.0f);
    EXPECT_NEAR (normalised ("oscDrift"), 0.495f, 1e-6f);
    EXPECT_EQ (recorder.summary(), "oscDrift:begin oscDrift:0.505 oscDrift:end oscDrift:begin oscDrift:0.495 oscDrift:end");
}

TEST_F (ValueChipTest, ArrowKeys)
{
    struct Case { const char* id; float start; int key; juce::ModifierKeys mods; float expected; const char* gestures; };
    // Numbers step by 0.01 per press, with up or right raising and down or left lowering; shift
    // makes the step 0.001, and ctrl leaves it unchanged. At 1 the step clamps but still sends a
    // gesture.
    const Case cases[] {
        { "oscDrift", 0.5f, juce::KeyPress::upKey, {}, 0.51f, "begin 0.510 end" },
        { "oscDrift", 0.5f, juce::KeyPress::rightKey, {}, 0.51f, "begin 0.510 end" },
        { "oscDrift", 0.5f, juce::KeyPress::downKey, {}, 0.49f, "begin 0.490 end" },
        { "oscDrift", 0.5f, juce::KeyPress::leftKey, shift, 0.499f, "begin 0.499 end" },
        { "oscDrift", 0.5f, juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0.51f, "begin 0.510 end" },
        { "oscDrift", 1.0f, juce::KeyPress::upKey, {}, 1.0f, "begin 1.000 end" },
        // Choices step by one item, and not past either end.
        { "osc1Wave", 0.0f, juce::KeyPress::upKey, {}, 1.0f / 8.0f, "begin 0.125 end" },
        { "osc1Wave", 0.0f, juce::KeyPress::downKey, {}, 0.0f, "" },
        { "osc1Wave", 1.0f, juce::KeyPress::rightKey, shift, 1.0f, "" },
        { "osc1Wave", 0.5f, juce::KeyPress::leftKey, {}, 3.0f / 8.0f, "begin 0.375 end" },
        // A bool is nudged like a number: one press does not change its state.
        { "syncOsc1", 0.0f, juce::KeyPress::upKey, {}, 0.01f, "begin 0.010 end" },
        { "syncOsc1", 1.0f, juce::KeyPress::downKey, {}, 0.99f, "begin 0.990 end" },
    };

    for (const auto& c : cases)
    {
        // The trace names the parameter, key code and start value, so a failing case can be told
        // apart.
        SCOPED_TRACE (juce::String (c.id) + " key " + juce::String (c.key) + " from " + juce::String (c.start));
        setNormalised (c.id, c.start);
        auto chip = makeChip (c.id);
        const auto textBefore = chip->displayText();
        recorder.clear();

        EXPECT_TRUE (uitest::pressKey (*chip, c.key, c.mods));
        EXPECT_NEAR (normalised (c.id), c.expected, 1e-5f);
        EXPECT_EQ (recorder.summary (c.id), c.gestures);

        // For bools, a nudge moves the stored normalised value but not the true/false state, which
        // still follows the 0.5 threshold, so the text stays the same.
        if (auto* flag = dynamic_cast<juce::AudioParameterBool*> (&parameter (c.id)))
        {
            EXPECT_EQ (flag->get(), c.start >= 0.5f);
            EXPECT_EQ (chip->displayText(), textBefore);
        }
    }
}

TEST_F (ValueChipTest, OtherKeysAndUnboundChipsAreNotHandled)
{
    auto chip = makeChip ("oscDrift");
    // Keys the chip does not use return false, so JUCE passes them on, for example Tab for focus
    // moves, and they send no gesture.
    EXPECT_FALSE (uitest::pressKey (*chip, 'a'));
    EXPECT_FALSE (uitest::pressKey (*chip, juce::KeyPress::tabKey));
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();

    // Space on anything but a bool opens the editor, as Return does.
    EXPECT_TRUE (uitest::pressKey (*chip, juce::KeyPress::spaceKey));
    EXPECT_TRUE (chip->isInlineEditorOpen());

    ValueChip unbound;
    // A chip bound to an unknown id ignores keys, drags, double-clicks and wheel alike, and never
    // opens an editor.
    unbound.bindParameter (processor.parameters, "noSuchParameter", "X");

    for (int key : { (int) juce::KeyPress::upKey, (int) juce::KeyPress::returnKey, (int) juce::KeyPress::spaceKey })
        EXPECT_FALSE (uitest::pressKey (unbound, key));

    uitest::drag (unbound, { 40.0f, 11.0f }, { { 40.0f, -50.0f } });
    uitest::doubleClick (unbound, { 40.0f, 11.0f });
    uitest::wheel (unbound, { 40.0f, 11.0f }, 1.0f);
    EXPECT_FALSE (unbound.isInlineEditorOpen());
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}

TEST_F (ValueChipTest, InlineEditCommitsOnReturnAndDeletesTheEditorAfterwards)
{
    setNormalised ("oscDrift", 0.35f);
    recorder.clear();
    auto chip = makeChip ("oscDrift");

    EXPECT_TRUE (uitest::pressKey (*chip, juce::KeyPress::returnKey));
    ASSERT_TRUE (chip->isInlineEditorOpen());
    juce::Component::SafePointer<juce::TextEditor> editor (chip->getInlineEditor());
    EXPECT_EQ (editor->getText(), "0.3500");
    // All six characters of 0.3500 are selected, so typing replaces the whole text.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 6));
    EXPECT_EQ (editor->getParentComponent(), chip.get());

    // The percent text is read against the range: 60% gives 0.6 for oscDrift.
    editor->setText ("60%", false);
    // Watching starts after the chip has set the editor's callbacks, so the wrappers surround the
    // chip's own handlers.
    DeletionWatch watch;
    watch.watch (*editor);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (chip->isInlineEditorOpen()); // the editor reports Return through a posted message
    editor->onReturnKey();                     // as that message does

    EXPECT_FALSE (chip->isInlineEditorOpen());
    EXPECT_NEAR (normalised ("oscDrift"), 0.6f, 1e-6f);
    EXPECT_EQ (recorder.summary(), "oscDrift:begin oscDrift:0.600 oscDrift:end");

    // Closed at once but deleted only after its own callback has returned.
    ASSERT_NE (editor.getComponent(), nullptr);
    // Removed from the chip at once, which is why isInlineEditorOpen is already false, yet not yet
    // deleted.
    EXPECT_EQ (editor->getParentComponent(), nullptr);
    uitest::runPendingMessages(); // the posted Return finds the editor closed and changes nothing
    EXPECT_EQ (editor.getComponent(), nullptr);
    EXPECT_TRUE (watch.deleted);
    // Deletion came from the posted message, after the Return callback had returned.
    EXPECT_FALSE (watch.deletedInsideCallback);
    EXPECT_EQ (recorder.summary(), "oscDrift:begin oscDrift:0.600 oscDrift:end");
}

TEST_F (ValueChipTest, InlineEditOutcomes)
{
    enum class End { returnKey, escapeKey, focusLoss };
    struct Case { const char* name; const char* text; End end; float expected; bool gesture; };
    // Return and focus loss commit, Escape cancels, unparsable text changes nothing, 7 clamps to 1
    // and spaces are trimmed. The unedited cases check that the four-decimal text does not
    // overwrite the stored 0.123457.
    const Case cases[] {
        { "return", "0.25", End::returnKey, 0.25f, true },
        { "focus loss commits", "0.75", End::focusLoss, 0.75f, true },
        { "escape cancels", "0.75", End::escapeKey, 0.5f, false },
        { "refused text", "abc", End::returnKey, 0.5f, false },
        { "clamped", "7", End::returnKey, 1.0f, true },
        { "spaces trimmed", "  0.1  ", End::returnKey, 0.1f, true },
        { "unedited, return", nullptr, End::returnKey, 0.123457f, false },     // the field shows 0.1235
        { "unedited, focus loss", nullptr, End::focusLoss, 0.123457f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Unedited cases start at 0.123457, so a commit of the rounded field text would show in
        // the value.
        setNormalised ("oscDrift", c.text != nullptr ? 0.5f : 0.123457f);
        auto chip = makeChip ("oscDrift");
        chip->beginInlineEdit();
        juce::Component::SafePointer<juce::TextEditor> editor (chip->getInlineEditor());
        ASSERT_NE (editor.getComponent(), nullptr);

        if (c.text != nullptr)
            editor->setText (c.text, false);
        DeletionWatch watch;
        watch.watch (*editor);
        recorder.clear();

        if (c.end == End::returnKey)
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else if (c.end == End::escapeKey)
            editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            editor->focusLost (juce::Component::focusChangedByMouseClick);

        uitest::runPendingMessages();
        EXPECT_FALSE (chip->isInlineEditorOpen());
        EXPECT_EQ (editor.getComponent(), nullptr);
        EXPECT_TRUE (watch.deleted);
        EXPECT_FALSE (watch.deletedInsideCallback);
        EXPECT_NEAR (normalised ("oscDrift"), c.expected, 1e-6f);
        // A commit is exactly begin, value, end; a cancel or an unchanged field sends nothing at
        // all.
        EXPECT_EQ (recorder.events().size(), c.gesture ? 3u : 0u) << recorder.summary();
    }
}

TEST_F (ValueChipTest, InlineEditorTextAndReplacement)
{
    setPlain ("osc2DetuneHz", -3.0f);
    auto chip = makeChip ("osc2DetuneHz", "HZ");
    chip->setSize (120, 30);
    chip->beginInlineEdit();
    juce::Component::SafePointer<juce::TextEditor> first (chip->getInlineEditor());
    EXPECT_EQ (first->getText(), juce::String::fromUTF8 ("\xe2\x88\x92" "3.0000"));
    // The editor follows the chip's size with the same 4 and 2 px insets: 120 by 30 gives 112 by
    // 26, and resizing to 60 by 20 moves it to 52 by 16 at once.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (4, 2, 112, 26));

    chip->setSize (60, 20);
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (4, 2, 52, 16));

    // A second edit replaces the first; the old editor's callbacks no longer act.
    chip->beginInlineEdit();
    auto* second = chip->getInlineEditor();
    ASSERT_NE (second, first.getComponent());
    recorder.clear();

    ASSERT_NE (first.getComponent(), nullptr); // retired, deleted after the current message
    first->setText ("20", false);
    ASSERT_TRUE (first->onReturnKey != nullptr && first->onFocusLost != nullptr && first->onEscapeKey != nullptr);
    // Every callback of the retired editor is called with new text, and none of them may commit,
    // cancel or close the editor that replaced it.
    first->onReturnKey();
    first->onFocusLost();
    first->onEscapeKey();

    uitest::runPendingMessages();
    EXPECT_TRUE (chip->isInlineEditorOpen());
    EXPECT_EQ (chip->getInlineEditor(), second);
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
    EXPECT_EQ (first.getComponent(), nullptr);

    // The value is read in the parameter's units.
    second->setText ("2.5 Hz", false);
    second->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    uitest::runPendingMessages();
    EXPECT_NEAR (parameter ("osc2DetuneHz").convertFrom0to1 (normalised ("osc2DetuneHz")), 2.5f, 1e-4f);
}

TEST_F (ValueChipTest, DestroyingTheChipWithAnOpenEditorCommitsNothing)
{
    setNormalised ("oscDrift", 0.5f);
    recorder.clear();
    juce::Component::SafePointer<juce::TextEditor> editor;

    {
        auto chip = makeChip ("oscDrift");
        // Destroying the chip deletes its editor at once and drops the typed 0.9, with no commit
        // and no gesture, even after the queue runs.
        chip->beginInlineEdit();
        editor = chip->getInlineEditor();
        editor->setText ("0.9", false);
    }

    EXPECT_EQ (editor.getComponent(), nullptr);
    uitest::runPendingMessages();
    EXPECT_FLOAT_EQ (normalised ("oscDrift"), 0.5f);
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}

TEST_F (ValueChipTest, ParameterChangeAfterTheChipIsGoneIsHarmless)
{
    // The chip watches lfo1Rate and also lfo1Sync, whose state changes the rate's text; both
    // changes only flag a repaint for the next tick.
    auto chip = makeChip ("lfo1Rate");
    setNormalised ("lfo1Rate", 0.3f); // flags a repaint
    setNormalised ("lfo1Sync", 1.0f);
    chip.reset();
    uitest::runDisplayTick();         // finds the chip gone

    // No listener is left (a call into one that is gone fails under the sanitizers).
    setNormalised ("lfo1Rate", 0.6f);
    setNormalised ("lfo1Sync", 0.0f);
    uitest::runDisplayTick();
}

TEST_F (ValueChipTest, RebindingWhileARepaintIsOnItsWayLeavesNothingDangling)
{
    auto chip = makeChip ("lfo1Rate");

    // Changes from another thread, as host automation makes them, flag repaints; the join comes
    // before rebinding, so those flags are pending but not yet drawn.
    std::thread automation ([this]
    {
        for (int i = 0; i <= 100; ++i)
        {
            setNormalised ("lfo1Rate", (float) i / 100.0f);
            setNormalised ("lfo1Sync", (float) (i % 2));
        }
    });
    automation.join();

    // The flagged repaints of the old parameters go with their listeners.
    chip->bindParameter (processor.parameters, "oscDrift", "");
    uitest::runDisplayTick();

    // Made visible because JUCE ignores repaint requests on a hidden component, which would hide
    // any count.
    chip->setVisible (true);
    RepaintCounter repaints (*chip);
    setNormalised ("lfo1Rate", 0.4f);
    setNormalised ("lfo1Sync", 0.0f);
    uitest::runDisplayTick();
    EXPECT_EQ (repaints.get(), 0) << "the old parameters are no longer watched";
    // A watched change only flags; the repaint happens on the next tick, and exactly once.
    setNormalised ("oscDrift", 0.4f);
    EXPECT_EQ (repaints.get(), 0) << "not before the tick";
    uitest::runDisplayTick();
    EXPECT_EQ (repaints.get(), 1);
}

TEST_F (ValueChipTest, DropInterest)
{
    auto chip = makeChip ("drive");
    // Any non-empty string is accepted as a source tag; an empty string, a number and a void var
    // are refused.
    EXPECT_TRUE (chip->isInterestedInDragSource (dragOf ("lfo1")));
    EXPECT_TRUE (chip->isInterestedInDragSource (dragOf ("anything")));
    EXPECT_FALSE (chip->isInterestedInDragSource (dragOf ("")));
    EXPECT_FALSE (chip->isInterestedInDragSource (dragOf (5)));
    EXPECT_FALSE (chip->isInterestedInDragSource (dragOf (juce::var())));
}

TEST_F (ValueChipTest, DroppingASourceAssignsItAndMarksTheChip)
{
    auto chip = makeChip ("drive", "AMT");
    // The drop is checked against drive's destination index, which must exist and be above 0.
    const int driveDestination = matrix::destinationIndexForParam ("drive");
    ASSERT_GT (driveDestination, 0);

    // Dropping lfo1 on drive fills the matrix entries named mod2 with source lfo1, destination
    // drive and amount 0.35, and remembers the tag and its colour for the mark.
    chip->itemDragEnter (dragOf ("lfo1"));
    chip->itemDropped (dragOf ("lfo1"));
    EXPECT_EQ (chip->getLastDroppedTag(), "lfo1");
    EXPECT_EQ (chip->getLastDroppedColour(), palette::sourceLfo1);
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "mod2Source"), matrix::sourceIndexFromTag ("lfo1"));
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "mod2Dest"), driveDestination);
    EXPECT_NEAR (matrix::getParameterPlainValue (processor.parameters, "mod2Amount"), 0.35f, 1e-6f);

    // The mark: a 2-px bar along the bottom in the source's colour, and no drag-over outline.
    const auto image = uitest::paintComponent (*chip);
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (40, 20), palette::sourceLfo1));
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (40, 21), palette::sourceLfo1));
    EXPECT_FALSE (uitest::coloursClose (image.getPixelAt (0, 11), palette::modulation, 40));

    // A text that names no source is refused and clears the mark.
    recorder.clear();
    // Tags are case-sensitive: LFO1 names no source, so it writes no parameter and clears the
    // remembered tag and colour.
    chip->itemDropped (dragOf ("LFO1"));
    EXPECT_EQ (chip->getLastDroppedTag(), "");
    EXPECT_EQ (chip->getLastDroppedColour(), juce::Colours::transparentBlack);
    EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
}

TEST_F (ValueChipTest, DroppingOnAChipThatIsNoDestinationChangesNothing)
{
    auto drive = makeChip ("drive");
    // On drive the tag key is accepted and remembered.
    drive->itemDropped (dragOf ("key"));
    ASSERT_EQ (drive->getLastDroppedTag(), "key");

    for (const char* id : { "filterEnabled", "driveEnabled" })
    {
        SCOPED_TRACE (id);
        auto chip = makeChip (id, "ON");
        // The first drop of key is made before the recorder is cleared; then lfo1 must leave no
        // tag and no gesture on either bool chip, since neither is a destination.
        chip->itemDropped (dragOf ("key"));
        recorder.clear();
        chip->itemDropped (dragOf ("lfo1"));
        EXPECT_EQ (chip->getLastDroppedTag(), "");
        EXPECT_TRUE (recorder.events().empty()) << recorder.summary();
    }

    // The mark stays until the next drop, whatever happens to the matrix afterwards.
    matrix::removeModulationForDestination (processor.parameters, matrix::destinationIndexForParam ("drive"));
    EXPECT_EQ (drive->getLastDroppedTag(), "key");
}

TEST_F (ValueChipTest, DragOverDrawsTheModulationOutline)
{
    auto chip = makeChip ("drive");
    const auto before = uitest::paintComponent (*chip);
    EXPECT_FALSE (uitest::coloursClose (before.getPixelAt (0, 11), palette::modulation, 40));

    chip->itemDragEnter (dragOf ("lfo1"));
    const auto over = uitest::paintComponent (*chip);
    // Columns 0 and 86 are the chip's outer edges at mid-height; the outline colour is matched
    // with a loose tolerance of 40.
    EXPECT_TRUE (uitest::coloursClose (over.getPixelAt (0, 11), palette::modulation, 40));
    EXPECT_TRUE (uitest::coloursClose (over.getPixelAt (86, 11), palette::modulation, 40));

    // Leaving the drag removes the outline again, so it shows only between enter and exit.
    chip->itemDragExit (dragOf ("lfo1"));
    const auto after = uitest::paintComponent (*chip);
    EXPECT_FALSE (uitest::coloursClose (after.getPixelAt (0, 11), palette::modulation, 40));
}

TEST_F (ValueChipTest, LabelAndValueColours)
{
    auto chip = makeChip ("filterEnabled", "ON");
    const int labelWidth = (int) std::ceil (makeFont (FontRole::Label).getStringWidthFloat ("ON"));
    const auto image = uitest::paintComponent (*chip);

    // Both areas start 4 px in from the left; the label is drawn in textSecondary, and the value,
    // 8 px past the label, in textPrimary.
    EXPECT_TRUE (uitest::coloursClose (brightest (image, { 4, 3, labelWidth + 8, 16 }), palette::textSecondary, 3));
    EXPECT_TRUE (uitest::coloursClose (brightest (image, { 4 + labelWidth + 8, 3, 40, 16 }), palette::textPrimary, 3));

    // Too narrow for both: the label goes and the value starts at the left.
    chip->setSize (labelWidth + 20, 22);
    const auto narrow = uitest::paintComponent (*chip);
    EXPECT_TRUE (uitest::coloursClose (brightest (narrow, { 4, 3, labelWidth + 4, 16 }), palette::textPrimary, 3));

    // Disabled: the value in the disabled colour.
    chip->setSize (87, 22);
    chip->setEnabled (false);
    const auto disabled = uitest::paintComponent (*chip);
    EXPECT_TRUE (uitest::coloursClose (brightest (disabled, { 4 + labelWidth + 8, 3, 40, 16 }), palette::textDisabled, 3));
}

TEST_F (ValueChipTest, NarrowChipShrinksTheValueFont)
{
    // The top of the cutoff range gives the longest text, 20.00 kHz, which is wider than 32 px in
    // the value font.
    setPlain ("filterCutoff", 20000.0f);
    auto chip = makeChip ("filterCutoff");
    ASSERT_EQ (chip->displayText(), "20.00 kHz");
    ASSERT_GT (makeFont (FontRole::Value).getStringWidthFloat ("20.00 kHz"), 32.0f);

    chip->setSize (200, 22);
    const int wideRows = inkRows (uitest::paintComponent (*chip), { 3, 2, 190, 18 });
    chip->setSize (40, 22);
    // The 40 px chip leaves 34 px inside the 3 px insets; fewer rows with ink means shorter glyphs
    // and so a smaller font, not just text clipped at the sides.
    const int narrowRows = inkRows (uitest::paintComponent (*chip), { 3, 2, 34, 18 });

    EXPECT_GT (wideRows, 0);
    EXPECT_GT (narrowRows, 0);
    EXPECT_LT (narrowRows, wideRows);
}
} // namespace
