/*
 * Tests KnobWidget: dragging, arrow keys, alt-click, context-menu commands and the inline editor
 * must change a QuarvexAudioProcessor parameter as one host gesture, while ring drags change a
 * modulation amount only through installed callbacks. KnobFixture owns the processor and a
 * GestureRecorder over it; makeKnob attaches a TestKnob, and each test sets its start value, then
 * clears the recorder so only the action under test is checked by expectOneGesture. TestKnob
 * captures the context menu instead of showing it, so menu contents and result callbacks can be
 * checked directly. Later tests paint the knob to images and inspect pixels for arcs, halos, text
 * rows and timers.
 */
#include "ui/widgets/KnobWidget.h"

#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/RepaintCounter.h"
#include "support/UiTestSupport.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using quarvex::ui::widgets::KnobWidget;
namespace palette = quarvex::ui::palette;

// A knob whose context menu is captured instead of shown, and whose focus outline a test
// can switch on without a window.
class TestKnob final : public KnobWidget
{
public:
    using KnobWidget::KnobWidget;

    // Stores the menu and its result callback and counts the calls, so a test can read the menu or
    // call the callback later, even after the knob is gone.
    void presentContextMenu (juce::PopupMenu menu, std::function<void (int)> onResult) override
    {
        shownMenu = std::move (menu);
        shownCallback = std::move (onResult);
        ++menusShown;
    }

    // Lets a test switch the focus outline on without a window, through the focusOutline field.
    bool showsFocusOutline() const override { return focusOutline; }

    // Empty until the knob presents a menu; replaced on each presentation.
    std::optional<juce::PopupMenu> shownMenu;
    std::function<void (int)> shownCallback;
    // Counts presentations, so a right-button drag can be shown to open exactly one menu.
    int menusShown = 0;
    bool focusOutline = false;
};

// The processor is declared before the recorder, so it is constructed first and destroyed last,
// and the recorder never outlives what it observes.
struct KnobFixture : ::testing::Test
{
    QuarvexAudioProcessor processor;
    uitest::GestureRecorder gestures { processor };

    // The id must name an existing parameter; the returned pointer is dereferenced unchecked.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    // Reads the current value in the parameter's own units, e.g. 20000 for filterCutoff at its
    // default.
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // Sets a value in plain units by converting to 0..1 first; this notifies the host, so tests
    // clear the recorder afterwards.
    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Returns a knob already bound to the parameter; a failed attach is reported as a test failure
    // but the knob is still returned.
    std::unique_ptr<TestKnob> makeKnob (const char* id, int sizeClass = 1, bool bipolar = false)
    {
        auto knob = std::make_unique<TestKnob> (sizeClass, bipolar, false);
        EXPECT_TRUE (knob->attachToParameter (processor.parameters, id));
        return knob;
    }

    // Uses the size class 1 box (56, so y = 28) whatever the knob's size class, giving (28, 28) on
    // the default 56-wide knob.
    static juce::Point<float> centre (KnobWidget& knob)
    {
        return { (float) knob.getWidth() / 2.0f, (float) quarvex::ui::widgets::knobSizeGeometry (1).box / 2.0f };
    }

    // The menu as "id:text" items, "-" for separators, "#text" for headers, ">text" for
    // submenu parents and a leading "  " per submenu level.
    static juce::StringArray describe (const juce::PopupMenu& menu)
    {
        // Builds one line per flattened record, e.g. an enabled unticked item 101 one submenu deep
        // becomes "  101:Velocity", and a disabled item 3 becomes "3:Reset to default (disabled)".
        juce::StringArray items;

        for (const auto& r : uitest::flattenMenu (menu))
            items.add (juce::String::repeatedString ("  ", r.depth)
                       + (r.separator ? juce::String ("-")
                          : r.sectionHeader ? "#" + r.text
                          : r.hasSubMenu ? ">" + r.text
                                         : juce::String (r.id) + ":" + r.text + (r.enabled ? "" : " (disabled)") + (r.ticked ? " (ticked)" : "")));

        return items;
    }

    // Decodes the literal as UTF-8 so non-ASCII expected text compares correctly.
    static juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
};

// Counts events of one kind on one parameter id.
int countOf (const std::vector<uitest::GestureRecorder::Event>& events, uitest::GestureRecorder::Kind kind, const juce::String& id)
{
    int n = 0;

    for (const auto& e : events)
        if (e.kind == kind && e.parameterId == id)
            ++n;

    return n;
}

// One gesture on `id`: begin first, end last, at least one value in between and nothing
// on any other parameter.
void expectOneGesture (const uitest::GestureRecorder& recorder, const juce::String& id)
{
    // Three events is the least a gesture can have: begin, one value, end. An ASSERT here returns
    // only from this helper, so the test goes on.
    const auto events = recorder.events();
    ASSERT_GE (events.size(), 3u) << recorder.summary();
    EXPECT_EQ (events.front().kind, uitest::GestureRecorder::Kind::begin) << recorder.summary();
    EXPECT_EQ (events.back().kind, uitest::GestureRecorder::Kind::end) << recorder.summary();
    EXPECT_EQ (countOf (events, uitest::GestureRecorder::Kind::begin, id), 1) << recorder.summary();
    EXPECT_EQ (countOf (events, uitest::GestureRecorder::Kind::end, id), 1) << recorder.summary();

    // Every event, values included, must belong to id.
    for (const auto& e : events)
        EXPECT_EQ (e.parameterId, id) << recorder.summary();
}
} // namespace

//==============================================================================
TEST (KnobGeometryTest, SizeClassesAndTheirFallback)
{
    using quarvex::ui::widgets::knobComponentSize;
    using quarvex::ui::widgets::knobSizeGeometry;

    // Expected dial geometry and component size per size class; 7 and -1 are out of range and must
    // give class 1's numbers. Class 3 is the only one wider than its box (96 against 88).
    struct Row { int sizeClass, box, track, cap, ring, width, height; };
    for (const auto& r : { Row { 0, 52, 40, 30, 50, 52, 85 }, Row { 1, 56, 44, 34, 54, 56, 89 },
                           Row { 2, 64, 52, 42, 62, 64, 97 }, Row { 3, 88, 76, 62, 88, 96, 138 },
                           Row { 7, 56, 44, 34, 54, 56, 89 }, Row { -1, 56, 44, 34, 54, 56, 89 } })
    {
        const auto g = knobSizeGeometry (r.sizeClass);
        const auto s = knobComponentSize (r.sizeClass);
        EXPECT_EQ (g.box, r.box) << r.sizeClass;
        EXPECT_EQ (g.track, r.track) << r.sizeClass;
        EXPECT_EQ (g.cap, r.cap) << r.sizeClass;
        EXPECT_EQ (g.ring, r.ring) << r.sizeClass;
        EXPECT_EQ (s.width, r.width) << r.sizeClass;
        EXPECT_EQ (s.height, r.height) << r.sizeClass;

        // The constructor sizes the component itself, so width and height need no setBounds.
        KnobWidget knob (r.sizeClass, false, false);
        EXPECT_EQ (knob.getWidth(), r.width);
        EXPECT_EQ (knob.getHeight(), r.height);
    }
}

//==============================================================================
TEST_F (KnobFixture, A125PixelVerticalDragMovesHalfTheRangeAsOneGesture)
{
    // 125 pixels move half the normalised range, so the whole range takes 250 pixels and upward
    // raises. E.g. 0.5 with -400 would reach 0.5 + 1.6 and clamps at 1.0; 0.1 with +200 clamps at
    // 0.
    struct Case { const char* id; float startNormalised; float dy; float expectedNormalised; };
    for (const auto& c : { Case { "filterCutoff", 0.25f, -125.0f, 0.75f },  // skewed range: half the knob's travel
                           Case { "osc1DcwDepth", 0.75f, 125.0f, 0.25f },
                           Case { "filterEnvAmount", 0.5f, -125.0f, 1.0f },
                           Case { "filterEnvAmount", 0.5f, -400.0f, 1.0f },   // clamped at the end
                           Case { "osc1Level", 0.1f, 200.0f, 0.0f } })
    {
        // The value is set before attaching so the knob starts from it; clearing afterwards drops
        // that change from the recorder.
        parameter (c.id).setValueNotifyingHost (c.startNormalised);
        auto knob = makeKnob (c.id);
        gestures.clear();

        const auto from = centre (*knob);
        // The drag passes a halfway point, so several values are recorded within the one gesture.
        uitest::drag (*knob, from, { from + juce::Point<float> (0.0f, c.dy / 2.0f), from + juce::Point<float> (0.0f, c.dy) });

        EXPECT_NEAR (parameter (c.id).getValue(), c.expectedNormalised, 1.0e-3f) << c.id << " dy " << c.dy;
        expectOneGesture (gestures, c.id);
    }
}

TEST_F (KnobFixture, ShiftDoesNotChangeTheValueDragSpeed)
{
    // osc1DcwDepth's plain range here is 0..1, so 50 pixels up gives 50 / 250 = 0.2 both with and
    // without shift.
    parameter ("osc1DcwDepth").setValueNotifyingHost (0.0f);
    auto knob = makeKnob ("osc1DcwDepth");
    const auto from = centre (*knob);
    const auto shift = uitest::leftButton.withFlags (juce::ModifierKeys::shiftModifier);

    uitest::drag (*knob, from, { from + juce::Point<float> (0.0f, -50.0f) }, shift);

    EXPECT_NEAR (plain ("osc1DcwDepth"), 0.2f, 1.0e-3f);
}

TEST_F (KnobFixture, RingDragMovesTheAmountAndShiftIsFiner)
{
    // Unshifted, 100 pixels change the amount by 1.0; shift gives a quarter of that. The amount
    // stays within -1..1, e.g. 0.5 - 100 px reaches 1.5 and clamps at 1.0, while -0.2 with shift
    // and +40 px gives -0.2 - 0.1 = -0.3.
    struct Case { bool shift; float start; float dy; float expected; };
    for (const auto& c : { Case { false, 0.0f, -100.0f, 1.0f }, Case { true, 0.0f, -100.0f, 0.25f },
                           Case { false, 0.5f, -100.0f, 1.0f }, Case { false, 0.0f, 50.0f, -0.5f },
                           Case { true, -0.2f, 40.0f, -0.3f }, Case { false, -0.9f, 300.0f, -1.0f } })
    {
        auto knob = makeKnob ("filterCutoff");
        const auto valueBefore = parameter ("filterCutoff").getValue();
        float amount = c.start;
        int begins = 0, ends = 0;
        // Without this the ring is no handle, and the same press would turn the value instead.
        knob->setModulated (true);
        // Getter, gesture begin, setter and gesture end, in that order; the counters prove each
        // drag opens and closes exactly one amount gesture.
        knob->setModAmountCallbacks ([&] { return amount; }, [&] { ++begins; },
                                     [&] (float a) { amount = a; }, [&] { ++ends; });
        gestures.clear();

        // A press on the ring: 27 pixels from the centre (ring diameter 54), 3 pixels inside.
        const auto from = centre (*knob) + juce::Point<float> (0.0f, -24.0f);
        // Shift is the only modifier that changes the ring speed.
        const auto mods = c.shift ? uitest::leftButton.withFlags (juce::ModifierKeys::shiftModifier) : uitest::leftButton;
        uitest::drag (*knob, from, { from + juce::Point<float> (0.0f, c.dy) }, mods);

        EXPECT_NEAR (amount, c.expected, 1.0e-5f) << c.start << " " << c.dy << (c.shift ? " shift" : "");
        EXPECT_EQ (begins, 1);
        EXPECT_EQ (ends, 1);
        // A ring drag leaves the parameter untouched and records nothing on the host recorder; the
        // amount goes only through the callbacks.
        EXPECT_EQ (parameter ("filterCutoff").getValue(), valueBefore);
        EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
        EXPECT_FALSE (knob->isRingDragging());
    }
}

TEST_F (KnobFixture, APressOffTheRingTurnsTheValueAndAnUnmodulatedRingIsNoHandle)
{
    // The ring has radius 27: a press 22 pixels above the centre (5 inside) still grabs it, 21
    // pixels (6 inside) turns the value, and on an unmodulated knob a press right on the ring
    // turns the value.
    struct Case { bool modulated; float offset; bool expectRing; };
    for (const auto& c : { Case { true, -27.0f + 5.0f, true }, Case { true, -27.0f + 6.0f, false },
                           Case { false, -27.0f, false } })
    {
        parameter ("filterReso").setValueNotifyingHost (0.5f);
        auto knob = makeKnob ("filterReso");
        float amount = 0.0f;
        knob->setModulated (c.modulated);
        knob->setModAmountCallbacks ([&] { return amount; }, [] {}, [&] (float a) { amount = a; }, [] {});

        const auto from = centre (*knob) + juce::Point<float> (0.0f, c.offset);
        uitest::drag (*knob, from, { from + juce::Point<float> (0.0f, -25.0f) });

        // Exactly one of the two changes: the amount when the ring was grabbed, the parameter
        // otherwise.
        EXPECT_EQ (amount != 0.0f, c.expectRing) << c.offset;
        EXPECT_EQ (parameter ("filterReso").getValue() != 0.5f, ! c.expectRing) << c.offset;
    }
}

TEST_F (KnobFixture, ArrowKeysStepAsOneGestureEach)
{
    // Each handled step is 1% of the plain span: cutoff spans 20..20000, so 1% is 199.8 (20000 to
    // 19800.2, 1000 to 800.2), and 0..1 depth steps by 0.01. Down and left lower, up and right
    // raise; shift, ctrl, alt and Home are not handled.
    struct Case { const char* id; float start; int key; juce::ModifierKeys mods; bool handled; float expected; };
    const juce::ModifierKeys none;
    for (const auto& c : { Case { "filterCutoff", 20000.0f, juce::KeyPress::downKey, none, true, 19800.2f },
                           Case { "filterCutoff", 1000.0f, juce::KeyPress::leftKey, none, true, 800.2f },
                           Case { "osc1DcwDepth", 0.5f, juce::KeyPress::upKey, none, true, 0.51f },
                           Case { "osc1DcwDepth", 0.5f, juce::KeyPress::rightKey, none, true, 0.51f },
                           Case { "filterEnvAmount", 0.0f, juce::KeyPress::downKey, none, true, -0.96f },
                           Case { "osc1DcwDepth", 0.5f, juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), false, 0.5f },
                           Case { "osc1DcwDepth", 0.5f, juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), false, 0.5f },
                           Case { "osc1DcwDepth", 0.5f, juce::KeyPress::upKey, juce::ModifierKeys (juce::ModifierKeys::altModifier), false, 0.5f },
                           Case { "osc1DcwDepth", 0.5f, juce::KeyPress::homeKey, none, false, 0.5f } })
    {
        setPlain (c.id, c.start);
        auto knob = makeKnob (c.id);
        gestures.clear();

        // pressKey reports whether the knob consumed the key, so unhandled keys can pass to other
        // components.
        EXPECT_EQ (uitest::pressKey (*knob, c.key, c.mods), c.handled) << c.id << " " << c.key;
        // Relative tolerance with a small floor, so both 19800.2 and 0.5 are compared sensibly.
        EXPECT_NEAR (plain (c.id), c.expected, std::abs (c.expected) * 1.0e-4f + 1.0e-5f) << c.id << " " << c.key;

        if (c.handled)
            expectOneGesture (gestures, c.id);
        else
            EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
    }
}

TEST_F (KnobFixture, AKeyAtTheEndOfTheRangeChangesNothingAndStartsNoGesture)
{
    // The key is still reported as handled at the maximum, but as nothing changes no gesture is
    // started.
    auto knob = makeKnob ("filterCutoff"); // default 20000, the maximum
    gestures.clear();

    EXPECT_TRUE (uitest::pressKey (*knob, juce::KeyPress::upKey));
    EXPECT_EQ (plain ("filterCutoff"), 20000.0f);
    EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
}

// Alt-click sets the default in one step, so exactly three events are recorded: begin, one value,
// end.
TEST_F (KnobFixture, AltClickResetsToTheDefaultAsOneGesture)
{
    struct Case { const char* id; float start; float expected; };
    for (const auto& c : { Case { "filterCutoff", 440.0f, 20000.0f }, Case { "filterEnvAmount", 12.0f, 0.0f },
                           Case { "osc1Level", -30.0f, 0.0f } })
    {
        setPlain (c.id, c.start);
        auto knob = makeKnob (c.id);
        gestures.clear();

        uitest::click (*knob, centre (*knob), uitest::leftButton.withFlags (juce::ModifierKeys::altModifier));

        EXPECT_NEAR (plain (c.id), c.expected, 1.0e-3f) << c.id;
        expectOneGesture (gestures, c.id);
        EXPECT_EQ (gestures.events().size(), 3u) << gestures.summary();
    }
}

// A right-button press shows the menu; the following drag must not move the value or start a
// gesture.
TEST_F (KnobFixture, RightClickOpensTheMenuAndStartsNoDrag)
{
    setPlain ("filterCutoff", 1000.0f);
    auto knob = makeKnob ("filterCutoff");
    gestures.clear();
    const auto from = centre (*knob);

    const auto before = parameter ("filterCutoff").getValue();
    uitest::drag (*knob, from, { from + juce::Point<float> (0.0f, -60.0f) }, uitest::rightButton);

    EXPECT_EQ (knob->menusShown, 1);
    EXPECT_EQ (parameter ("filterCutoff").getValue(), before);
    EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
}

//==============================================================================
TEST_F (KnobFixture, ContextMenuItemsFollowTheInstalledCallbacks)
{
    // Submenu items take ids from 101 in this order, so "DCW env osc 2" is 107.
    const auto sources = juce::StringArray { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" };
    const auto submenu = juce::String (">Modulate from");
    // The four items every knob shows, whatever callbacks are installed.
    const juce::StringArray fixed { "3:Reset to default", "4:Copy value", "5:Paste value", "6:Enter value..." };
    juce::StringArray sourceItems;

    for (int i = 0; i < sources.size(); ++i)
        sourceItems.add ("  " + juce::String (101 + i) + ":" + sources[i]);

    auto join = [] (std::initializer_list<juce::StringArray> parts)
    {
        juce::StringArray all;

        for (const auto& p : parts)
            all.addArray (p);

        return all;
    };

    // Each flag installs one callback before the menu is built.
    struct Case
    {
        const char* name;
        bool summary, remove, sources, midiLearn, reveal, extender;
        juce::StringArray expected;
    };

    // Order is header, submenu, remove (8), separator, MIDI learn (2), fixed items, then
    // separator-led reveal (7) and extender items. The summary and remove item appear only with
    // sources installed, and the separator before the fixed items appears with a summary even
    // without MIDI learn.
    const Case cases[] {
        { "plain knob", false, false, false, false, false, false, fixed },
        { "extender only", false, false, false, false, false, true, join ({ fixed, { "-", "42:Card item" } }) },
        { "wired, no summary", false, true, true, true, true, false,
          join ({ { submenu }, sourceItems, { "2:MIDI learn" }, fixed, { "-", "7:Reveal in matrix" } }) },
        { "wired with a summary and an extender", true, true, true, true, true, true,
          join ({ { "#Modulating: LFO 1" }, { submenu }, sourceItems, { "8:Remove modulation", "-", "2:MIDI learn" }, fixed,
                  { "-", "7:Reveal in matrix", "-", "42:Card item" } }) },
        { "summary without remove", true, false, true, false, false, false,
          join ({ { "#Modulating: LFO 1" }, { submenu }, sourceItems, { "-" }, fixed }) },
        { "summary but no sources", true, true, false, false, false, false, fixed },
    };

    for (const auto& c : cases)
    {
        TestKnob knob (1, false, false);

        // A null function stands for an absent callback, so the summary can be installed without a
        // remove action.
        if (c.summary || c.remove)
            knob.setModulationSummaryCallbacks (c.summary ? std::function<juce::String()> ([] { return juce::String ("Modulating: LFO 1"); }) : nullptr,
                                                c.remove ? std::function<void()> ([] {}) : nullptr);
        if (c.sources)
            knob.setModulateFromCallbacks (sources, [] (int) {});
        if (c.midiLearn)
            knob.setOnMidiLearn ([] {});
        if (c.reveal)
            knob.setOnRevealInMatrix ([] {});
        if (c.extender)
            knob.setMenuExtender ([] (juce::PopupMenu& m) { m.addItem (42, "Card item"); });

        // Whole menus are compared as joined text, so a failure prints both listings.
        EXPECT_EQ (describe (knob.buildContextMenu()).joinIntoString ("\n"), c.expected.joinIntoString ("\n")) << c.name;
    }
}

// Source ids map to id - 100, so 103 selects source 3; ids past the installed names, 0 and unknown
// ids change nothing.
TEST_F (KnobFixture, MenuResultsCallTheirCallbacks)
{
    TestKnob knob (1, false, false);
    int modulatedFrom = 0, removed = 0, learned = 0, revealed = 0;
    knob.setModulateFromCallbacks ({ "a", "b", "c" }, [&] (int s) { modulatedFrom = s; });
    knob.setModulationSummaryCallbacks ([] { return juce::String ("x"); }, [&] { ++removed; });
    knob.setOnMidiLearn ([&] { ++learned; });
    knob.setOnRevealInMatrix ([&] { ++revealed; });

    // Choosing a source also marks the knob modulated, and removing clears it.
    knob.handleContextMenuResult (103);
    EXPECT_EQ (modulatedFrom, 3);
    EXPECT_TRUE (knob.isModulated());

    knob.handleContextMenuResult (104); // beyond the three names
    EXPECT_EQ (modulatedFrom, 3);

    knob.handleContextMenuResult (8);
    EXPECT_EQ (removed, 1);
    EXPECT_FALSE (knob.isModulated());

    knob.handleContextMenuResult (2);
    knob.handleContextMenuResult (7);
    knob.handleContextMenuResult (0);
    knob.handleContextMenuResult (99);
    EXPECT_EQ (learned, 1);
    EXPECT_EQ (revealed, 1);
}

// prepareToPlay comes first because processBlock runs later to deliver the controller that binds.
TEST_F (KnobFixture, MidiLearnItemArmsTheProcessorAndReadsCancelUntilAControllerBinds)
{
    processor.prepareToPlay (48000.0, 64);
    auto cutoff = makeKnob ("filterCutoff");
    auto reso = makeKnob ("filterReso");

    // What the knob wiring installs: arm or cancel, then show the processor's armed state.
    auto wire = [this] (KnobWidget& knob, const juce::String& id)
    {
        knob.setOnMidiLearn ([this, &knob, id]
        {
            if (processor.isMidiLearnArmedFor (id))
                processor.cancelMidiLearn();
            else
                processor.armMidiLearn (id);

            knob.setMidiLearnArmed (processor.isMidiLearnArmedFor (id));
        });
    };
    // Knobs do not follow the processor on their own; their armed state changes only when
    // refreshed like this.
    auto refresh = [&]
    {
        cutoff->setMidiLearnArmed (processor.isMidiLearnArmedFor ("filterCutoff"));
        reso->setMidiLearnArmed (processor.isMidiLearnArmedFor ("filterReso"));
    };
    // Reads the text of item 2, or an empty string when the menu has none.
    auto learnItem = [] (KnobWidget& knob)
    {
        const auto records = uitest::flattenMenu (knob.buildContextMenu());
        for (const auto& r : records)
            if (r.id == 2)
                return r.text;
        return juce::String();
    };

    wire (*cutoff, "filterCutoff");
    wire (*reso, "filterReso");
    EXPECT_EQ (learnItem (*cutoff), "MIDI learn");

    cutoff->handleContextMenuResult (2);
    EXPECT_TRUE (processor.isMidiLearnArmedFor ("filterCutoff"));
    EXPECT_TRUE (cutoff->isPulsing());
    EXPECT_EQ (learnItem (*cutoff), "Cancel MIDI learn");

    // Cancel, then arm again.
    cutoff->handleContextMenuResult (2);
    // After a cancel no parameter is armed, shown by the index -1.
    EXPECT_EQ (processor.learnArmedParam.load(), -1);
    EXPECT_FALSE (cutoff->isPulsing());
    EXPECT_EQ (learnItem (*cutoff), "MIDI learn");
    cutoff->handleContextMenuResult (2);

    // Arming another knob's parameter moves the pulse there after a refresh.
    reso->handleContextMenuResult (2);
    refresh();
    EXPECT_FALSE (cutoff->isPulsing());
    EXPECT_EQ (learnItem (*cutoff), "MIDI learn");
    EXPECT_EQ (learnItem (*reso), "Cancel MIDI learn");

    // A controller binds: the armed state ends, and the next refresh shows it.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Controller 21 on channel 3 with value 64 binds to the armed parameter and ends learn mode.
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 21, 64), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getControllerMapping (21), processor.indexOfParameter ("filterReso"));
    // The knob still offers Cancel until the next refresh reads the processor.
    EXPECT_EQ (learnItem (*reso), "Cancel MIDI learn");
    refresh();
    EXPECT_EQ (learnItem (*reso), "MIDI learn");
    EXPECT_FALSE (reso->isPulsing());
    // Disarming resets the pulse phase to zero as well as stopping it.
    EXPECT_EQ (reso->getPulsePhase(), 0.0f);
}

TEST_F (KnobFixture, CopyPutsThePlainNumberOnTheClipboard)
{
    struct Case { const char* id; float value; const char* expected; };
    // The plain value is written with at most two decimals and no trailing zeros: 1234.5678
    // becomes "1234.57", 20000 becomes "20000".
    for (const auto& c : { Case { "osc1DcwDepth", 0.35f, "0.35" }, Case { "filterCutoff", 1234.5678f, "1234.57" },
                           Case { "filterCutoff", 20000.0f, "20000" }, Case { "filterEnvAmount", -12.5f, "-12.5" } })
    {
        // The clipboard starts with other text, so a missing copy shows as "old" rather than as an
        // empty match.
        uitest::ScopedFakeClipboard clipboard ("old");
        setPlain (c.id, c.value);
        auto knob = makeKnob (c.id);
        gestures.clear();

        knob->handleContextMenuResult (4);

        EXPECT_EQ (clipboard.text, utf8 (c.expected)) << c.id;
        EXPECT_EQ (clipboard.copies, 1);
        // Copying reads the value only and records no gesture.
        EXPECT_TRUE (gestures.events().empty());
    }
}

TEST_F (KnobFixture, PasteReadsTheClipboardThroughTheValueParser)
{
    struct Case { const char* id; const char* text; float expected; bool changes; };
    // Text goes through the parameter's own parser: units and a k suffix are read, "5" is clamped
    // to cutoff's minimum 20, and text that does not parse, empty text included, changes nothing
    // and records no gesture.
    for (const auto& c : { Case { "filterCutoff", "2.4k", 2400.0f, true }, Case { "filterCutoff", "1.5 kHz", 1500.0f, true },
                           Case { "filterCutoff", "5", 20.0f, true },  // clamped into the range
                           Case { "filterCutoff", "no number", 1000.0f, false }, Case { "filterCutoff", "", 1000.0f, false },
                           Case { "osc1DcwDepth", "35 %", 0.35f, true } })
    {
        uitest::ScopedFakeClipboard clipboard (c.text);
        // Cutoff starts at 1000 and depth at 0, so the unchanged cases can be checked against
        // 1000.
        setPlain (c.id, juce::String (c.id) == "filterCutoff" ? 1000.0f : 0.0f);
        auto knob = makeKnob (c.id);
        gestures.clear();

        knob->handleContextMenuResult (5);

        EXPECT_NEAR (plain (c.id), c.expected, c.expected * 1.0e-4f) << c.text;
        if (c.changes)
            expectOneGesture (gestures, c.id);
        else
            EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
    }
}

TEST_F (KnobFixture, ResetItemSetsTheDefault)
{
    setPlain ("filterCutoff", 300.0f);
    auto knob = makeKnob ("filterCutoff");
    gestures.clear();

    // Item 3 sets the parameter's default, 20000 for cutoff, as one gesture.
    knob->handleContextMenuResult (3);

    EXPECT_EQ (plain ("filterCutoff"), 20000.0f);
    expectOneGesture (gestures, "filterCutoff");
}

//==============================================================================
TEST_F (KnobFixture, InlineEditorCommitsThroughTheParserAndIsDeletedAfterItsCallback)
{
    // Return and focus loss commit, Escape discards; text that does not parse keeps 1000, and 50
    // kHz is clamped to 20000.
    enum class Close { returnKey, escapeKey, focusLoss, menuItemThenReturn };
    struct Case { Close close; const char* text; float expected; };
    for (const auto& c : { Case { Close::returnKey, "12k", 12000.0f }, Case { Close::escapeKey, "12k", 1000.0f },
                           Case { Close::focusLoss, "12k", 12000.0f }, Case { Close::returnKey, "nothing", 1000.0f },
                           Case { Close::returnKey, "50 kHz", 20000.0f }, Case { Close::menuItemThenReturn, "440 Hz", 440.0f } })
    {
        setPlain ("filterCutoff", 1000.0f);
        auto knob = makeKnob ("filterCutoff");

        // Item 6 opens the same editor as Return on the knob.
        if (c.close == Close::menuItemThenReturn)
            knob->handleContextMenuResult (6);
        else
            uitest::pressKey (*knob, juce::KeyPress::returnKey);

        ASSERT_TRUE (knob->isEditing());
        // A SafePointer turns null once the editor is deleted, so deletion can be observed.
        juce::Component::SafePointer<juce::TextEditor> editor (knob->getInlineEditor());
        // The value with six decimals, all selected.
        const auto shown = editor->getText();
        EXPECT_NEAR (shown.getDoubleValue(), 1000.0, 0.01) << shown;
        EXPECT_EQ (shown.fromFirstOccurrenceOf (".", false, false).length(), 6) << shown;
        EXPECT_EQ (editor->getHighlightedText(), shown);
        // On a size class 1 knob the field sits at y = 56 + 16 = 72, two pixels in from each side
        // of the 56-wide knob.
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (2, 56 + 16, 52, 17));

        // A second open keeps the same editor instead of replacing it.
        knob->enterEditMode(); // already open: nothing
        EXPECT_EQ (knob->getInlineEditor(), editor.getComponent());

        editor->setText (c.text, false);
        // Cleared after setText so only the commit is checked.
        gestures.clear();

        switch (c.close)
        {
            case Close::returnKey:
            case Close::menuItemThenReturn: uitest::pressKey (*editor, juce::KeyPress::returnKey); break;
            case Close::escapeKey: uitest::pressKey (*editor, juce::KeyPress::escapeKey); break;
            // Calls focusLost directly, as no window can pass keyboard focus.
            case Close::focusLoss: static_cast<juce::Component&> (*editor).focusLost (juce::Component::focusChangedByMouseClick); break;
        }

        // The editor reports through posted messages; it goes only after its callback returned.
        uitest::runPendingMessages();
        // Closing ends editing and, once posted messages run, deletes the editor in every case.
        EXPECT_FALSE (knob->isEditing()) << c.text;
        EXPECT_EQ (editor.getComponent(), nullptr) << c.text;
        EXPECT_NEAR (plain ("filterCutoff"), c.expected, c.expected * 1.0e-5f) << c.text;

        // An expected 1000 means no change, and an unchanged value must record no gesture.
        if (c.expected != 1000.0f)
            expectOneGesture (gestures, "filterCutoff");
        else
            EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
    }
}

// The field writes a negative value with an ASCII hyphen, which other programs read as a
// number, and takes no more than maxValueTextLength characters; a pasted value of 200,000
// spaces and a 7 is refused at once, changing nothing.
TEST_F (KnobFixture, TheFieldWritesAHyphenAndTakesABoundedText)
{
    // 200,000 spaces and a digit: far longer than the field accepts.
    const auto huge = juce::String::repeatedString (" ", 200000) + "7";
    setPlain ("filterEnvAmount", -2.0f);
    // Size class 2 and bipolar, as the envelope amount can be negative.
    auto knob = makeKnob ("filterEnvAmount", 2, true);
    gestures.clear();

    knob->enterEditMode();
    auto* editor = knob->getInlineEditor();
    ASSERT_NE (editor, nullptr);
    // Six decimals with an ASCII hyphen for the minus sign.
    EXPECT_EQ (editor->getText(), "-2.000000");

    editor->insertTextAtCaret (huge);
    // The inserted text is cut so the field never holds more than maxValueTextLength characters.
    EXPECT_EQ (editor->getTotalNumChars(), quarvex::ui::maxValueTextLength);
    uitest::pressKey (*editor, juce::KeyPress::returnKey);
    uitest::runPendingMessages();
    EXPECT_FALSE (knob->isEditing());

    // The same oversized text pasted from the menu is refused at once.
    uitest::ScopedFakeClipboard clipboard (huge);
    knob->handleContextMenuResult (5);

    // Gestures were cleared before editing, so this covers both the commit and the paste.
    EXPECT_EQ (plain ("filterEnvAmount"), -2.0f);
    EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
}

TEST_F (KnobFixture, CommitFromTheEditorsOwnCallbackKeepsTheEditorUntilTheCallbackReturns)
{
    setPlain ("filterCutoff", 1000.0f);
    auto knob = makeKnob ("filterCutoff");
    knob->enterEditMode();
    juce::Component::SafePointer<juce::TextEditor> editor (knob->getInlineEditor());
    editor->setText ("2k", false);

    // Called directly, as the editor does: the editor is closed but still alive.
    editor->onReturnKey();
    EXPECT_FALSE (knob->isEditing());
    ASSERT_NE (editor.getComponent(), nullptr);
    EXPECT_EQ (editor->getParentComponent(), nullptr);
    // The editor's focus loss after Return must not commit again.
    editor->onFocusLost(); // the focus loss that follows a Return: nothing more
    EXPECT_NEAR (plain ("filterCutoff"), 2000.0f, 0.1f);

    uitest::runPendingMessages();
    EXPECT_EQ (editor.getComponent(), nullptr);
}

TEST_F (KnobFixture, DoubleClickReturnAndSpaceOpenTheEditorWhateverTheModifiersAndAClickDoesNot)
{
    // Shift-Return opens the editor like plain Return; a single click does not.
    enum class Way { doubleClick, returnKey, spaceKey, click, shiftReturn };
    struct Case { Way way; bool opens; };
    for (const auto& c : { Case { Way::doubleClick, true }, Case { Way::returnKey, true }, Case { Way::spaceKey, true },
                           Case { Way::click, false }, Case { Way::shiftReturn, true } })
    {
        setPlain ("filterReso", 0.3f);
        auto knob = makeKnob ("filterReso");

        switch (c.way)
        {
            case Way::doubleClick: uitest::doubleClick (*knob, centre (*knob)); break;
            case Way::returnKey: uitest::pressKey (*knob, juce::KeyPress::returnKey); break;
            case Way::spaceKey: uitest::pressKey (*knob, juce::KeyPress::spaceKey, {}, ' '); break;
            case Way::click: uitest::click (*knob, centre (*knob)); break;
            case Way::shiftReturn: uitest::pressKey (*knob, juce::KeyPress::returnKey, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)); break;
        }

        EXPECT_EQ (knob->isEditing(), c.opens) << (int) c.way;
        EXPECT_NEAR (plain ("filterReso"), 0.3f, 1.0e-6f) << (int) c.way; // opening changes nothing
        // Cancelling discards the editor, so the next case starts closed.
        knob->cancelEdit();
        EXPECT_FALSE (knob->isEditing());
    }

    // Runs what the closings posted, so no editor outlives the test.
    uitest::runPendingMessages();
}

TEST_F (KnobFixture, DestroyingAKnobMidDragEndsItsGesture)
{
    setPlain ("filterCutoff", 1000.0f);
    auto knob = makeKnob ("filterCutoff");
    gestures.clear();
    const auto from = centre (*knob);
    // Press and drag without a release, leaving a value gesture open.
    knob->mouseDown (uitest::mouseEvent (*knob, from, uitest::leftButton, 1, false, from));
    knob->mouseDrag (uitest::mouseEvent (*knob, from + juce::Point<float> (0.0f, -30.0f), uitest::leftButton, 1, true, from));

    // Destroying the knob must end the open gesture, so begin and end still pair.
    knob.reset();

    expectOneGesture (gestures, "filterCutoff");
}

TEST_F (KnobFixture, DestroyingAKnobMidRingDragEndsTheAmountGesture)
{
    auto knob = makeKnob ("filterCutoff");
    int begins = 0, ends = 0;
    float amount = 0.0f;
    knob->setModulated (true);
    knob->setModAmountCallbacks ([&] { return amount; }, [&] { ++begins; }, [&] (float a) { amount = a; }, [&] { ++ends; });
    // A press right on the ring; 10 pixels up then give an amount of 0.1 at 1 per 100 pixels.
    const auto from = centre (*knob) + juce::Point<float> (0.0f, -27.0f);
    knob->mouseDown (uitest::mouseEvent (*knob, from, uitest::leftButton, 1, false, from));
    knob->mouseDrag (uitest::mouseEvent (*knob, from + juce::Point<float> (0.0f, -10.0f), uitest::leftButton, 1, true, from));
    ASSERT_TRUE (knob->isRingDragging());

    // Destroying the knob mid ring drag calls the end callback once.
    knob.reset();

    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_NEAR (amount, 0.1f, 1.0e-5f);
}

TEST_F (KnobFixture, ADeletedKnobsMenuCallbackDoesNothing)
{
    setPlain ("filterCutoff", 1000.0f);
    auto knob = makeKnob ("filterCutoff");
    uitest::click (*knob, centre (*knob), uitest::rightButton);
    ASSERT_EQ (knob->menusShown, 1);
    // The callback copied from the menu outlives the knob it came from.
    auto callback = knob->shownCallback;
    ASSERT_TRUE (callback);

    const auto before = parameter ("filterCutoff").getValue();
    knob.reset();
    gestures.clear();
    // Reset (3) and edit (6) from a dead knob's menu must change nothing and record nothing.
    callback (3);
    callback (6);

    EXPECT_EQ (parameter ("filterCutoff").getValue(), before);
    EXPECT_TRUE (gestures.events().empty()) << gestures.summary();

    // The same callback on a living knob acts.
    auto other = makeKnob ("filterCutoff");
    // The same kind of callback from a living knob resets cutoff to 20000.
    other->contextMenuCallback() (3);
    EXPECT_EQ (plain ("filterCutoff"), 20000.0f);
}

TEST_F (KnobFixture, AnUnknownParameterLeavesTheKnobUnboundAndWorking)
{
    TestKnob knob (1, false, false);
    // An unknown id fails to attach, and the knob keeps working as a plain slider.
    EXPECT_FALSE (knob.attachToParameter (processor.parameters, "noSuchParameter"));
    gestures.clear();

    const auto from = centre (knob);
    uitest::drag (knob, from, { from + juce::Point<float> (0.0f, -125.0f) });
    // With the slider's own 0..10 range, 125 pixels move half of it to 5, and one up key adds 1%
    // of the span, 0.1.
    EXPECT_NEAR (knob.getValue(), 5.0, 1.0e-6); // the slider's own 0..10
    EXPECT_TRUE (uitest::pressKey (knob, juce::KeyPress::upKey));
    EXPECT_NEAR (knob.getValue(), 5.1, 1.0e-6);
    // Reset on an unbound knob gives 0.
    knob.handleContextMenuResult (3);
    EXPECT_EQ (knob.getValue(), 0.0);

    const auto image = uitest::paintComponent (knob);
    // The unbound knob still paints.
    EXPECT_GT (uitest::countInk (image, juce::Colours::black), 0);
    EXPECT_TRUE (gestures.events().empty());
}

//==============================================================================
TEST_F (KnobFixture, ValueRowShowsTheReferenceMutedAndTextRowsFollowShowText)
{
    // Size class 0 and bipolar at 0, its reference value, which the value row shows muted.
    auto knob = makeKnob ("filterEnvAmount", 0, true); // bipolar, at 0
    knob->setLabel ("Env amt");
    const juce::Rectangle<int> textArea (0, 56, 52, 29), valueRow (0, 68, 52, 13);

    // The brightest green in the value row: muted text stays at textMuted's level.
    auto brightestGreen = [&]
    {
        const auto image = uitest::paintComponent (*knob);
        int most = 0;
        for (int y = valueRow.getY(); y < valueRow.getBottom(); ++y)
            for (int x = valueRow.getX(); x < valueRow.getRight(); ++x)
                most = juce::jmax (most, (int) image.getPixelAt (x, y).getGreen());
        return most;
    };

    const int muted = palette::textMuted.getGreen(), primary = palette::textPrimary.getGreen();
    EXPECT_GT (brightestGreen(), muted - 40); // the dash is drawn
    // At the reference value nothing in the row is brighter than the muted text colour allows.
    EXPECT_LE (brightestGreen(), muted + 4);

    setPlain ("filterEnvAmount", 12.0f);
    // Away from the reference the value is drawn in the primary text colour.
    EXPECT_GT (brightestGreen(), primary - 30);

    knob->showText = false;
    // With showText off, nothing is painted in the text area.
    EXPECT_EQ (uitest::countInk (uitest::paintComponent (*knob), textArea, juce::Colours::black), 0);
}

// A knob squeezed below its full height (an envelope row gives its knobs 69 px) leaves out the
// text row that no longer fits instead of drawing it across the row above.
TEST_F (KnobFixture, TextRowsThatDoNotFitAreLeftOut)
{
    struct Case { int height; bool labelShown, valueShown; };
    // Height 80 still fits the value row, 69 keeps only the label, 62 keeps neither.
    const Case cases[] { { 85, true, true }, { 80, true, true }, { 69, true, false }, { 62, false, false } };

    auto full = makeKnob ("filterReso", 0, false);
    full->setLabel ("Reso");
    setPlain ("filterReso", 0.6f);
    // The full-height painting is the reference for the rows above the text.
    full->setSize (66, 85);
    const auto reference = uitest::paintComponent (*full);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        full->setSize (66, c.height);
        const auto image = uitest::paintComponent (*full);

        // Dial and gap as in the full knob; the label row as well when it is shown.
        const int same = c.labelShown ? 68 : 56;
        // Only rows inside the shorter image are compared.
        for (int y = 0; y < juce::jmin (same, c.height); ++y)
            for (int x = 0; x < 66; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), reference.getPixelAt (x, y)) << x << ", " << y;

        EXPECT_EQ (uitest::countInk (image, { 0, 56, 66, 12 }, juce::Colours::black) > 0, c.labelShown);
        EXPECT_EQ (uitest::countInk (image, { 0, 68, 66, 17 }, juce::Colours::black) > 0, c.valueShown);

        // Typed entry gets a whole line of text inside the knob: on the value row where that
        // fits, else across the dial.
        uitest::pressKey (*full, juce::KeyPress::returnKey);
        ASSERT_NE (full->getInlineEditor(), nullptr);
        const auto field = full->getInlineEditor()->getBounds();
        EXPECT_TRUE (full->getLocalBounds().contains (field)) << field.toString();
        // At least 14 pixels high, so a whole line of text fits.
        EXPECT_GE (field.getHeight(), 14) << field.toString();
        uitest::pressKey (*full->getInlineEditor(), juce::KeyPress::escapeKey);
        uitest::runPendingMessages();
        ASSERT_FALSE (full->isEditing());
    }
}

TEST_F (KnobFixture, ValueArcFollowsTheValue)
{
    setPlain ("osc1DcwDepth", 0.0f);
    auto knob = makeKnob ("osc1DcwDepth");
    // A point on the track at 3 o'clock (angle 2.5 pi), reached only at three quarters... of 1.5 pi:
    // p = (2.5 - 1.25) / 1.5 = 0.833.
    const auto g = quarvex::ui::widgets::knobSizeGeometry (1);
    // x = 28 + 44 / 2 = 50 and y = 28, a point on the track to the right of the centre.
    const juce::Point<int> threeOClock (28 + g.track / 2, g.box / 2);

    auto accentAtThreeOClock = [&]
    {
        const auto image = uitest::paintComponent (*knob);
        return uitest::coloursClose (image.getPixelAt (threeOClock.x, threeOClock.y), palette::accent, 60);
    };

    EXPECT_FALSE (accentAtThreeOClock());
    setPlain ("osc1DcwDepth", 0.9f);
    // 0.9 passes 0.833, so the arc covers the point; 0.8 falls short.
    EXPECT_TRUE (accentAtThreeOClock());
    setPlain ("osc1DcwDepth", 0.8f);
    EXPECT_FALSE (accentAtThreeOClock());
}

TEST_F (KnobFixture, ValueArcColourFollowsTheState)
{
    // The value arc near 3 o'clock (value 0.9), read as the strongest pixel of a small area.
    enum class State { normal, hovered, pressed, disabled, learnBright, learnDim };
    struct Strongest { int green = 0, red = 0; juce::Colour cap; };

    // Builds an unbound knob with range 0..1 at 0.9, puts it in one state, and reads the cap pixel
    // and the strongest red and green around (50, 28).
    auto arcAt3 = [&] (State state)
    {
        TestKnob knob (1, false, false);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.9, juce::dontSendNotification);
        const auto c = centre (knob);

        switch (state)
        {
            case State::normal: break;
            case State::hovered: knob.mouseEnter (uitest::mouseEvent (knob, c, {})); break;
            case State::pressed: knob.mouseDown (uitest::mouseEvent (knob, c)); break;
            case State::disabled: knob.setEnabled (false); break;
            case State::learnBright: knob.setMidiLearnArmed (true); for (int i = 0; i < 8; ++i) knob.advancePulse(); break;  // phase 0.27
            case State::learnDim: knob.setMidiLearnArmed (true); for (int i = 0; i < 23; ++i) knob.advancePulse(); break;    // phase 0.77
        }

        knob.showText = false;
        const auto image = uitest::paintComponent (knob);
        Strongest s;
        // Six pixels below the centre, on the cap.
        s.cap = image.getPixelAt (28, 34);
        for (int y = 26; y <= 30; ++y)
            for (int x = 48; x <= 52; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                s.green = juce::jmax (s.green, (int) p.getGreen());
                s.red = juce::jmax (s.red, (int) p.getRed());
            }
        // Releases the press so the knob does not stay held.
        if (state == State::pressed)
            knob.mouseUp (uitest::mouseEvent (knob, c));
        return s;
    };

    const auto normal = arcAt3 (State::normal);
    // Normal arcs are the accent, and disabled arcs are markedly less green.
    EXPECT_GT (normal.green, 200);                       // accent: lime
    EXPECT_GT (arcAt3 (State::hovered).cap.getBrightness(), normal.cap.getBrightness() + 0.01f); // brighter cap
    const auto pressed = arcAt3 (State::pressed);
    EXPECT_GT (pressed.red, 200);                        // hot: red, little green
    EXPECT_LT (pressed.green, 120);
    EXPECT_LT (arcAt3 (State::disabled).green, normal.green - 60);
    // Pulse phase 0.27 draws a brighter arc than phase 0.77.
    EXPECT_GT (arcAt3 (State::learnBright).green, arcAt3 (State::learnDim).green + 30);
}

TEST_F (KnobFixture, HaloAndRingFollowHoverPressFlashAndDragOver)
{
    // The halo's outline crosses (28, 2) on a 56-wide knob; the modulation ring (radius 27)
    // crosses (28, 1). Their colours tell them apart: line grey or modulation blue.
    enum class State { normal, hovered, pressed, flashed, dragOver, modulated };
    struct Case { State state; bool halo; bool blue; };
    // A drag source component for the dragOver case.
    juce::Component source;

    for (const auto& c : { Case { State::normal, false, false }, Case { State::hovered, true, false },
                           Case { State::pressed, true, false }, Case { State::flashed, true, true },
                           Case { State::dragOver, true, true }, Case { State::modulated, false, true } })
    {
        TestKnob knob (1, false, false);
        knob.showText = false;
        const auto c0 = centre (knob);

        switch (c.state)
        {
            case State::normal: break;
            case State::hovered: knob.mouseEnter (uitest::mouseEvent (knob, c0, {})); break;
            case State::pressed: knob.mouseDown (uitest::mouseEvent (knob, c0)); break;
            case State::flashed: knob.flash(); break;
            // A modulatable knob that a source is dragged over, with description 5.
            case State::dragOver: knob.setModulatable(); knob.itemDragEnter ({ 5, &source, {} }); break;
            case State::modulated: knob.setModulated (true); break;
        }

        const auto image = uitest::paintComponent (knob);
        // Ink in the strip above the dial, where both the halo and the ring cross.
        const auto top = uitest::countInk (image, { 26, 0, 5, 4 }, juce::Colours::black, 30);
        int blue = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 26; x < 31; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Counts a pixel as modulation blue only when blue is strong and above green by a
                // quarter.
                if (p.getBlue() > 20 && (float) p.getBlue() > 1.25f * (float) p.getGreen()) // modulation blue, not line grey
                    ++blue;
            }

        // Any ink means halo or ring; blue ink means the ring colour, shown by a flash, a drag
        // over or modulation.
        EXPECT_EQ (top > 0, c.halo || c.blue) << (int) c.state;
        EXPECT_EQ (blue > 0, c.blue) << (int) c.state;

        if (c.state == State::pressed)
            knob.mouseUp (uitest::mouseEvent (knob, c0));
    }
}

// A flash ends by itself: nothing else need repaint the knob (its ring may never change, or
// it may sit above the open matrix panel). When its second has passed the knob asks once to
// be repainted and then paints as before the flash, and no timer of its is left running.
TEST_F (KnobFixture, AFlashEndsByItselfWithOneRepaint)
{
    // Counts differing pixels between two images of the same size.
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };

    TestKnob knob (1, false, false);
    knob.showText = false;
    // JUCE ignores repaint requests from an invisible component, so the knob must be visible for
    // the repaint to be counted.
    knob.setVisible (true);
    const auto plain = uitest::paintComponent (knob);
    // No flash timer runs before a flash.
    EXPECT_FALSE (knob.isFlashTimerRunning());

    knob.flash();
    EXPECT_GT (differingPixels (uitest::paintComponent (knob), plain), 20); // the lime wash and its halo

    {
        const RepaintCounter repaints (knob);
        // A generous bound: it only keeps a broken build from hanging.
        const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
        // Pumps messages until the knob asks for its first repaint after the flash.
        while (repaints.get() == 0 && juce::Time::getMillisecondCounter() < giveUp)
        {
            uitest::runPendingMessages();
            juce::Thread::sleep (5);
        }
        // The end of the flash asks for exactly one repaint.
        EXPECT_EQ (repaints.get(), 1);
    }

    EXPECT_FALSE (knob.isFlashing());
    EXPECT_FALSE (knob.isFlashTimerRunning());
    // After the flash the knob paints exactly as before it.
    EXPECT_EQ (differingPixels (uitest::paintComponent (knob), plain), 0);
}

TEST_F (KnobFixture, PulseTimerRunsExactlyWhileArmed)
{
    TestKnob knob (1, false, false);
    EXPECT_FALSE (knob.isPulsing());
    knob.setMidiLearnArmed (true);
    EXPECT_TRUE (knob.isPulsing());

    // Each advance adds 1/30 to the phase, so 31 advances wrap once and leave 1/30.
    for (int i = 0; i < 31; ++i)
        knob.advancePulse();
    EXPECT_NEAR (knob.getPulsePhase(), 1.0f / 30.0f, 1.0e-4f); // wrapped once past 1

    knob.setMidiLearnArmed (false);
    EXPECT_FALSE (knob.isPulsing());
    // Disarming stops the pulse and resets its phase.
    EXPECT_EQ (knob.getPulsePhase(), 0.0f);
}

TEST_F (KnobFixture, SourceDropsNeedAModulatableKnobAndAnAcceptingCallback)
{
    juce::Component source;
    // A source is taken only by a modulatable knob, as a number from 1 to 7, a digit string, or a
    // known name: "lfo1" is 5 and "dcw2Env" is 7, while 0, 8 and "lfo" are refused. The ring
    // appears only when the callback accepts.
    struct Case { bool modulatable; juce::var description; bool accept; bool interested; int source; bool ringAfterDrop; };
    for (const auto& c : { Case { false, 5, true, false, 0, false }, Case { true, 5, true, true, 5, true },
                           Case { true, 5, false, true, 5, false }, Case { true, "3", true, true, 3, true },
                           Case { true, 8, true, false, 0, false }, Case { true, 0, true, false, 0, false },
                           Case { true, "lfo", true, false, 0, false }, Case { true, "lfo1", true, true, 5, true },
                           Case { true, "dcw2Env", false, true, 7, false } })
    {
        TestKnob knob (1, false, false);
        int dropped = 0;
        if (c.modulatable)
            knob.setModulatable();
        // The callback receives the source number and returns whether the drop was accepted.
        knob.setOnSourceDropped ([&] (int s) { dropped = s; return c.accept; });
        const juce::DragAndDropTarget::SourceDetails details (c.description, &source, {});

        EXPECT_EQ (knob.isInterestedInDragSource (details), c.interested) << c.description.toString();

        if (c.interested)
        {
            // Enter comes before the drop, as in a real drag.
            knob.itemDragEnter (details);
            knob.itemDropped (details);
            EXPECT_EQ (dropped, c.source);
        }

        EXPECT_EQ (knob.isModulated(), c.ringAfterDrop) << c.description.toString();
    }
}

// The editor pushes the ring and the live dot twenty times a second: only a change repaints.
TEST_F (KnobFixture, ModulationReadOutsRepaintOnlyOnAChange)
{
    auto knob = makeKnob ("filterCutoff");
    knob->setVisible (true);
    knob->setModulated (true);
    // Sets the state before counting, so the repeats below are no changes.
    knob->setLiveModValue (0.25);

    const RepaintCounter repaints (*knob);
    knob->setModulated (true);
    knob->setLiveModValue (0.25);
    // Repeating the same ring state and live value asks for no repaint.
    EXPECT_EQ (repaints.get(), 0);

    knob->setLiveModValue (0.3);
    knob->setModulated (false);
    // Each of the two changes asks for one repaint.
    EXPECT_EQ (repaints.get(), 2);
}
