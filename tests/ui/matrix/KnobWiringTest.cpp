/*
 * Drives a knob the way a user would: context-menu choices, MIDI learn, dropping a source on it
 * and dragging its modulation ring. It then checks the processor parameters and knob state that
 * follow. Menus are flattened into text lines, so each whole menu is compared in one go.
 * GestureRecorder logs parameter writes as begin, value and end, with values normalised. A wired
 * knob reads and writes the matrix slot for its destination, while a plain knob offers only the
 * value items and ignores drops. A second knob on the same destination shows a new ring only after
 * refreshKnobModulation.
 */
#include "WiredKnobFixture.h"

#include <optional>

using namespace wiredknob;

namespace
{
using KnobWiringTest = WiredKnobTest;

// The menu as "id:text" items, "-" for separators, "#text" for headers, ">text" for submenu
// parents and a leading "  " per submenu level.
juce::StringArray describe (const juce::PopupMenu& menu)
{
    // Separators, section headers and submenu parents are tested in that order before plain items.
    // A plain item becomes "id:text", with " (disabled)" or " (ticked)" appended when those apply.
    juce::StringArray items;

    for (const auto& r : uitest::flattenMenu (menu))
        items.add (juce::String::repeatedString ("  ", r.depth)
                   + (r.separator ? juce::String ("-")
                      : r.sectionHeader ? "#" + r.text
                      : r.hasSubMenu ? ">" + r.text
                                     : juce::String (r.id) + ":" + r.text + (r.enabled ? "" : " (disabled)") + (r.ticked ? " (ticked)" : "")));

    return items;
}

juce::String learnItem (KnobWidget& knob)
{
    // Returns the text of the item with id 2, or "(none)" when the menu has no such item.
    for (const auto& r : uitest::flattenMenu (knob.buildContextMenu()))
        if (r.id == 2)
            return r.text;

    return "(none)";
}

// A press on the modulation ring (diameter 54 for size class 1), 3 pixels inside it.
juce::Point<float> ringPoint (KnobWidget& knob)
{
    // x is the knob's centre; y is 24 above the box centre, which is the ring radius of 27 less 3.
    return { (float) knob.getWidth() / 2.0f, (float) quarvex::ui::widgets::knobSizeGeometry (1).box / 2.0f - 24.0f };
}

// Ids used below: 2 is MIDI learn, 8 is Remove modulation, and sources start at 101.
constexpr int midiLearnId = 2, removeId = 8, firstSourceId = 101;
} // namespace

TEST_F (KnobWiringTest, ContextMenuItemsAndIdsOfAWiredKnobAndOfAPlainKnob)
{
    juce::StringArray sources;
    // Sources sit one level into the submenu as ids 101 to 107. Id 101 + i picks source i + 1, so
    // the drift test picks 103 and gets source 3.
    for (int i = 0; i < 7; ++i)
        sources.add ("  " + juce::String (firstSourceId + i) + ":"
                     + juce::StringArray { "Velocity", "Key", "Mod wheel", "Aftertouch", "LFO 1", "DCW env osc 1", "DCW env osc 2" }[i]);

    const auto modulateFrom = juce::String (">Modulate from");
    const juce::StringArray value { "3:Reset to default", "4:Copy value", "5:Paste value", "6:Enter value..." };
    const juce::StringArray reveal { "-", "7:Reveal in matrix" };

    auto join = [] (std::initializer_list<juce::StringArray> parts)
    {
        juce::StringArray all;
        for (const auto& p : parts)
            all.addArray (p);
        return all;
    };

    struct Case { const char* name; bool wired, assigned, extender; juce::StringArray expected; };
    // A plain knob shows only the four value items, even when a slot drives its destination. A
    // wired knob adds the source submenu, MIDI learn and reveal. Once modulated, it gains a header
    // naming the source and amount, plus Remove modulation before MIDI learn. Extender items come
    // last, after a separator.
    const Case cases[] {
        { "plain knob", false, false, false, value },
        { "plain knob over an assignment", false, true, false, value },
        { "wired, no modulation", true, false, false,
          join ({ { modulateFrom }, sources, { "2:MIDI learn" }, value, reveal }) },
        { "wired, modulated", true, true, false,
          join ({ { "#" + juce::String::fromUTF8 ("Modulating: LFO 1 \xc2\xb7 +35 %"), modulateFrom }, sources,
                  { "8:Remove modulation", "-", "2:MIDI learn" }, value, reveal }) },
        { "wired with the card's items", true, false, true,
          join ({ { modulateFrom }, sources, { "2:MIDI learn" }, value, reveal, { "-", "901:Card item" } }) },
    };

    for (const auto& c : cases)
    {
        // Slots are cleared for every case, because the processor is shared across cases.
        setSlots (processor, { { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
        if (c.assigned)
        {
            // Source 5 on destination 1, shown in the header as LFO 1 at +35 %.
            ASSERT_TRUE (matrix::assignModulation (processor.parameters, 5, 1));
        }

        auto knob = c.wired ? makeWiredKnob (processor, "filterCutoff", 1) : makeKnob (processor, "filterCutoff");
        if (c.extender)
            knob->setMenuExtender ([] (juce::PopupMenu& m) { m.addItem (901, "Card item"); });

        // Joining the lines lets a mismatch print both whole menus.
        EXPECT_EQ (describe (knob->buildContextMenu()).joinIntoString ("\n"), c.expected.joinIntoString ("\n")) << c.name;
        EXPECT_EQ (knob->isModulatable(), c.wired) << c.name;
        // The ring needs both wiring and an assigned slot.
        EXPECT_EQ (knob->isModulated(), c.wired && c.assigned) << c.name;
    }
}

TEST_F (KnobWiringTest, MidiLearnArmsTheProcessorAndReadsCancelUntilAControllerBinds)
{
    // Prepared so that processBlock below can run.
    processor.prepareToPlay (48000.0, 64);
    auto cutoff = makeWiredKnob (processor, "filterCutoff", 1);
    auto reso = makeWiredKnob (processor, "filterReso", 14);

    EXPECT_EQ (learnItem (*cutoff), "MIDI learn");
    // Id 2 toggles: it arms when this parameter is not armed and cancels when it is.
    cutoff->handleContextMenuResult (midiLearnId);
    EXPECT_TRUE (processor.isMidiLearnArmedFor ("filterCutoff"));
    EXPECT_TRUE (cutoff->isPulsing());
    EXPECT_EQ (learnItem (*cutoff), "Cancel MIDI learn");

    // "Cancel MIDI learn" cancels.
    cutoff->handleContextMenuResult (midiLearnId);
    // -1 means no parameter is armed.
    EXPECT_EQ (processor.learnArmedParam.load(), -1);
    EXPECT_FALSE (cutoff->isPulsing());
    EXPECT_EQ (learnItem (*cutoff), "MIDI learn");

    // Arming RESO while CUTOFF is armed moves the indicator.
    cutoff->handleContextMenuResult (midiLearnId);
    // Only one parameter is armed at a time, so arming reso takes it from cutoff.
    reso->handleContextMenuResult (midiLearnId);
    EXPECT_TRUE (processor.isMidiLearnArmedFor ("filterReso"));
    EXPECT_FALSE (cutoff->isPulsing());
    EXPECT_EQ (learnItem (*cutoff), "MIDI learn");
    EXPECT_EQ (learnItem (*reso), "Cancel MIDI learn");

    // The audio thread binds the next controller; the refresh shows it.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Controller 21 on channel 5, value 64, at sample 0.
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 21, 64), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getControllerMapping (21), processor.indexOfParameter ("filterReso"));
    // Binding alone does not update the knob; the menu reads Cancel until the refresh.
    EXPECT_EQ (learnItem (*reso), "Cancel MIDI learn");

    matrix::refreshKnobModulation (processor);
    EXPECT_EQ (learnItem (*reso), "MIDI learn");
    EXPECT_FALSE (reso->isPulsing());
    // The pulse phase returns to 0 instead of staying where the animation stopped.
    EXPECT_EQ (reso->getPulsePhase(), 0.0f);
    EXPECT_EQ (learnItem (*cutoff), "MIDI learn");
}

TEST_F (KnobWiringTest, BothDriftKnobsShareLearningAndModulation)
{
    auto drift1 = makeWiredKnob (processor, "oscDrift", 16);
    auto drift2 = makeWiredKnob (processor, "oscDrift", 16);
    setSlots (processor, { { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });

    // Arming is keyed on the parameter, so both drift knobs pulse, and a press on the other knob
    // cancels.
    drift1->handleContextMenuResult (midiLearnId);
    EXPECT_TRUE (processor.isMidiLearnArmedFor ("oscDrift"));
    EXPECT_TRUE (drift1->isPulsing());
    EXPECT_TRUE (drift2->isPulsing());
    drift2->handleContextMenuResult (midiLearnId);
    EXPECT_EQ (processor.learnArmedParam.load(), -1);
    EXPECT_FALSE (drift1->isPulsing());
    EXPECT_FALSE (drift2->isPulsing());

    // "Modulate from" on one, "Remove modulation" on the other.
    uitest::GestureRecorder gestures (processor);
    // Slot 1 is the first free slot, and id 103 gives source 3.
    drift1->handleContextMenuResult (firstSourceId + 2); // Mod wheel
    EXPECT_EQ (getSlot (processor, 1).source, 3);
    EXPECT_EQ (getSlot (processor, 1).destination, 16);
    EXPECT_TRUE (drift1->isModulated());
    // drift2 sees the new slot only after the refresh.
    matrix::refreshKnobModulation (processor);
    EXPECT_TRUE (drift2->isModulated());

    // Remove writes source 0 and amount 0 to slot 1 but leaves its destination; no second mod1Dest
    // write is recorded.
    drift2->handleContextMenuResult (removeId);
    EXPECT_EQ (matrix::slotForDestination (processor, 16), 0);
    EXPECT_NEAR (getSlot (processor, 1).amount, 0.0f, 1.0e-6f);
    matrix::refreshKnobModulation (processor);
    EXPECT_FALSE (drift1->isModulated());
    EXPECT_FALSE (drift2->isModulated());
    // Every write is wrapped in begin and end. Amount 0.35 is recorded as (0.35 + 1) / 2 = 0.675,
    // and amount 0 as 0.500.
    EXPECT_EQ (gestures.summary(), "mod1Source:begin mod1Source:0.429 mod1Source:end mod1Dest:begin mod1Dest:0.727 mod1Dest:end "
                                   "mod1Amount:begin mod1Amount:0.675 mod1Amount:end "
                                   "mod1Source:begin mod1Source:0.000 mod1Source:end mod1Amount:begin mod1Amount:0.500 mod1Amount:end");
}

TEST_F (KnobWiringTest, ADroppedSourceAssignsModulationOnlyOnAWiredKnobWithAFreeSlot)
{
    juce::Component chip;
    // Slot 1 is busy on destination 3, which leaves slot 2 as the first free slot.
    const Slot busy { 1, 3, 0.5f };
    const Slot free { 0, 0, 0.0f };

    struct Case { const char* name; bool wired; bool allSlotsBusy; bool interested; bool ring; juce::String gestures; };
    const Case cases[] {
        { "wired, slot 2 free", true, false, true, true,
          "mod2Source:begin mod2Source:0.714 mod2Source:end mod2Dest:begin mod2Dest:0.636 mod2Dest:end "
          "mod2Amount:begin mod2Amount:0.675 mod2Amount:end" },
        { "wired, no slot left", true, true, true, false, "" },
        { "plain knob", false, false, false, false, "" },
    };

    for (const auto& c : cases)
    {
        setSlots (processor, { busy, free, free, free });
        if (c.allSlotsBusy)
            setSlots (processor, { busy, { 2, 7, 0.2f }, { 3, 20, 0.3f }, { 4, 2, 0.4f } });

        auto knob = c.wired ? makeWiredKnob (processor, "filterReso", 14) : makeKnob (processor, "filterReso");
        uitest::GestureRecorder gestures (processor);
        // The description "lfo1", coming from a chip component, ends up as source 5 in the slot.
        const juce::DragAndDropTarget::SourceDetails details (juce::var ("lfo1"), &chip, {});

        EXPECT_EQ (knob->isInterestedInDragSource (details), c.interested) << c.name;
        // Delivered even where the knob shows no interest: the drop must still change nothing.
        knob->itemDragEnter (details);
        knob->itemDropped (details);

        EXPECT_EQ (knob->isModulated(), c.ring) << c.name;
        EXPECT_EQ (gestures.summary(), c.gestures) << c.name;
        // Slot 2 drives destination 14 once assigned; otherwise no slot does.
        EXPECT_EQ (matrix::slotForDestination (processor, 14), c.ring ? 2 : 0) << c.name;

        if (c.ring)
        {
            const auto s = getSlot (processor, 2);
            EXPECT_EQ (s.source, 5);
            EXPECT_EQ (s.destination, 14);
            // A dropped modulation starts at amount 0.35.
            EXPECT_NEAR (s.amount, 0.35f, 1.0e-6f);
        }
    }
}

TEST_F (KnobWiringTest, ARingDragSetsTheAmountOfTheDrivingSlotAsOneGesture)
{
    struct Case { const char* name; Slot slots[4]; const char* amountId; float start; };
    // In the second case slot 2 has no source, so slot 3 drives destination 1 and the drag starts
    // from -0.2.
    const Case cases[] {
        { "slot 2", { { 1, 3, 0.5f }, { 5, 1, 0.4f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, "mod2Amount", 0.4f },
        { "lowest of two slots", { { 1, 3, 0.5f }, { 0, 1, 0.9f }, { 2, 1, -0.2f }, { 3, 1, 0.6f } }, "mod3Amount", -0.2f },
    };

    for (const auto& c : cases)
    {
        setSlots (processor, { c.slots[0], c.slots[1], c.slots[2], c.slots[3] });
        auto knob = makeWiredKnob (processor, "filterCutoff", 1);
        // A ring drag needs an existing modulation, so the case stops here without one.
        ASSERT_TRUE (knob->isModulated()) << c.name;
        uitest::GestureRecorder gestures (processor);

        // 30 pixels up: +0.3.
        const auto from = ringPoint (*knob);
        // The amount rises 0.01 per pixel dragged upward.
        uitest::drag (*knob, from, { from + juce::Point<float> (0.0f, -30.0f) });

        const auto expected = c.start + 0.3f;
        // A single begin, value and end carries the final value. For example, -0.2 + 0.3 = 0.1 is
        // recorded as 0.550.
        EXPECT_EQ (gestures.summary(), juce::String (c.amountId) + ":begin " + c.amountId + ":"
                                           + juce::String ((expected + 1.0f) / 2.0f, 3) + " " + c.amountId + ":end") << c.name;
        EXPECT_NEAR (matrix::getParameterPlainValue (processor.parameters, c.amountId), expected, 1.0e-5f) << c.name;
        // Mouse-up ends the ring drag.
        EXPECT_FALSE (knob->isRingDragging());
    }
}

TEST_F (KnobWiringTest, ARingDragKeepsItsSlotFromBeginToEnd)
{
    struct Case { const char* name; std::function<void (QuarvexAudioProcessor&)> midDrag; juce::String mod2Amount; juce::String mod3Amount; };
    // The slot is chosen on mouse down. Once it stops driving cutoff, later drag steps write
    // nothing to it, but end is still sent, and a slot that takes over is never written.
    // mod3Amount's "begin 0.750 end" is setSlot's own write of 0.5, not the drag's 0.8.
    const Case cases[] {
        { "nothing changes", [] (QuarvexAudioProcessor&) {}, "begin 0.750 0.800 end", "" },
        { "the slot moves to another destination",
          [] (QuarvexAudioProcessor& p) { matrix::setChoiceIndex (p.parameters, "mod2Dest", 14); }, "begin 0.750 end", "" },
        { "the slot is freed and a later slot takes the destination",
          [] (QuarvexAudioProcessor& p)
          {
              matrix::setChoiceIndex (p.parameters, "mod2Source", 0);
              setSlot (p, 3, { 2, 1, 0.5f });
          },
          "begin 0.750 end", "begin 0.750 end" },
    };

    for (const auto& c : cases)
    {
        // Slot 2 drives cutoff at amount 0.35.
        setSlots (processor, { { 1, 3, 0.5f }, { 5, 1, 0.35f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
        auto knob = makeWiredKnob (processor, "filterCutoff", 1);
        uitest::GestureRecorder gestures (processor);

        const auto from = ringPoint (*knob);
        // Each event is placed relative to the press point from.
        const auto at = [&] (float dy) { return uitest::mouseEvent (*knob, from + juce::Point<float> (0.0f, dy), uitest::leftButton, 1, dy != 0.0f, from); };
        knob->mouseDown (at (0.0f));
        knob->mouseDrag (at (-15.0f)); // 0.5 -> plain 0.5, normalised 0.75
        // Runs between two drag steps, after the first value is written.
        c.midDrag (processor);
        knob->mouseDrag (at (-25.0f)); // plain 0.6, normalised 0.8, while the slot still drives cutoff
        knob->mouseUp (at (-25.0f));

        EXPECT_EQ (gestures.summary ("mod2Amount"), c.mod2Amount) << c.name;
        EXPECT_EQ (gestures.summary ("mod3Amount"), c.mod3Amount) << c.name;
        EXPECT_FALSE (knob->isRingDragging()) << c.name;
    }
}

// "Reveal in matrix" reaches the hooks of the window the knob sits in, with the destination.
TEST_F (KnobWiringTest, RevealInMatrixCallsTheHookOfItsWindowWithTheDestination)
{
    auto knob = makeWiredKnob (processor, "filterReso", 14);
    juce::Component window, otherWindow;
    juce::Array<int> revealed, revealedElsewhere;
    const matrix::ScopedMatrixHooks elsewhere (otherWindow, [&] (int d) { revealedElsewhere.add (d); }, nullptr);

    // Id 7 is Reveal in matrix.
    knob->handleContextMenuResult (7); // in no window: nothing happens
    window.addChildComponent (*knob);
    knob->handleContextMenuResult (7); // a window without hooks: nothing happens

    {
        // These hooks live only for this block, so the call after it finds none.
        const matrix::ScopedMatrixHooks hooks (window, [&] (int d) { revealed.add (d); }, nullptr);
        knob->handleContextMenuResult (7);
    }

    knob->handleContextMenuResult (7);
    // One reveal, carrying destination 14. The other window's hooks never fire because the knob is
    // not inside that window.
    EXPECT_EQ (revealed, juce::Array<int> ({ 14 }));
    EXPECT_TRUE (revealedElsewhere.isEmpty());
}
