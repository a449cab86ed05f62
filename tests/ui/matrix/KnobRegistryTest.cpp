/*
 * Covers the module-level registry of knobs wired to modulation destinations, the slot queries,
 * and the refresh that pushes slot outputs back into knobs. It also covers the per-window hooks
 * used to reveal a destination in the matrix. Knobs are wired through the fixture's helpers, which
 * add entries to modKnobRegistry(). refreshKnobModulation(processor) prunes dead or destination-0
 * entries, then updates only that processor's knobs: the ring from whether a slot drives the
 * knob's destination, the dot from the summed slot outputs. Slots are written with setSlots as {
 * source, destination, amount }, with optional per-slot outputs.
 */
#include "WiredKnobFixture.h"

#include <optional>

using namespace wiredknob;

namespace
{
using KnobRegistryTest = WiredKnobTest;
} // namespace

// The entry is keyed on the knob. The second wireKnob on knob updates its entry in place, so it
// stays at index 1 with destination 14, parameter filterReso and the processor, and no duplicate
// appears.
TEST_F (KnobRegistryTest, AKnobWiredTwiceKeepsOneEntryWithTheSecondDestination)
{
    auto first = makeKnob (processor, "filterCutoff");
    auto knob = makeKnob (processor, "filterReso");
    matrix::wireKnob (*first, processor, "filterCutoff", 1);
    matrix::wireKnob (*knob, processor, "filterCutoff", 1);
    matrix::wireKnob (*knob, processor, "filterReso", 14);

    auto& registry = matrix::modKnobRegistry();
    ASSERT_EQ (registry.size(), 2u);
    EXPECT_EQ (registry[0].knob.getComponent(), first.get());
    EXPECT_EQ (registry[1].knob.getComponent(), knob.get());
    EXPECT_EQ (registry[1].destination, 14);
    EXPECT_EQ (registry[1].parameterId, "filterReso");
    EXPECT_EQ (registry[1].processor, &processor);
    EXPECT_EQ (registryEntriesFor (*knob), 1);
}

TEST_F (KnobRegistryTest, DeadKnobsAndDestinationZeroArePrunedAndTheRestKeepTheirOrder)
{
    auto a = makeWiredKnob (processor, "filterCutoff", 1);
    auto b = makeWiredKnob (processor, "filterReso", 14);
    auto c = makeWiredKnob (processor, "drive", 2);
    auto zero = makeKnob (processor, "subLevel");
    // Added by hand with destination 0; the entry fields are component, destination, processor and
    // parameter id.
    matrix::modKnobRegistry().push_back ({ zero.get(), 0, &processor, "subLevel" });
    ASSERT_EQ (matrix::modKnobRegistry().size(), 4u);

    // Destroying b leaves its entry pointing at nothing, and the refresh below must drop it.
    b.reset();
    // Only slot 1 has a source, on destination 1 with output 0.2, so a gets a ring and zero does
    // not.
    setSlots (processor, { { 5, 1, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, { 0.2f });
    matrix::refreshKnobModulation (processor);

    auto& registry = matrix::modKnobRegistry();
    // a and c keep their original order; b and zero are gone.
    ASSERT_EQ (registry.size(), 2u);
    EXPECT_EQ (registry[0].knob.getComponent(), a.get());
    EXPECT_EQ (registry[1].knob.getComponent(), c.get());
    EXPECT_TRUE (a->isModulated());
    EXPECT_FALSE (zero->isModulated());
}

TEST_F (KnobRegistryTest, CountAndSlotLookupFollowSourceAndDestination)
{
    // slotForCutoff and slotForAmp are the 1-based slot driving destination 1 or destination 3, or
    // 0 when no slot does.
    struct Case { const char* name; Slot slots[4]; int active, slotForCutoff, slotForAmp; };
    // A slot counts only with both a source and a destination. Source 0 or destination 0 drops it
    // whatever its amount, while amount 0 still counts. In "lowest slot wins", slot 2 has no
    // source and slots 3 and 4 both drive destination 1, so the lookup returns 3.
    const Case cases[] {
        { "defaults", { { 1, 3, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, 1, 0, 1 },
        { "source off keeps its destination", { { 0, 3, 0.5f }, { 0, 1, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, 0, 0, 0 },
        { "amount 0 still counts", { { 1, 3, 0.5f }, { 5, 1, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, 2, 2, 1 },
        { "lowest slot wins", { { 0, 0, 0.0f }, { 0, 1, 0.3f }, { 2, 1, 0.2f }, { 3, 1, 0.1f } }, 2, 3, 0 },
        { "destination none", { { 5, 0, 0.3f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 7, 22, -1.0f } }, 1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Outputs are left out because the lookups read only the slot parameters.
        setSlots (processor, { c.slots[0], c.slots[1], c.slots[2], c.slots[3] });
        EXPECT_EQ (matrix::countActiveModulations (processor), c.active) << c.name;
        EXPECT_EQ (matrix::slotForDestination (processor, 1), c.slotForCutoff) << c.name;
        EXPECT_EQ (matrix::slotForDestination (processor, 3), c.slotForAmp) << c.name;
    }
}

// The dot is 0.5 plus half the summed outputs of the sourced slots on the knob's destination, kept
// within 0 to 1. Outputs 0.4 and 0.3 give 0.85, 0.9 and 0.9 give 1.0, and a lone -0.6 gives 0.2.
// The ring shows whenever such a slot exists, even with output 0.
TEST_F (KnobRegistryTest, RefreshWritesTheSummedSlotOutputsIntoTheKnobsOfTheirDestination)
{
    auto cutoff = makeWiredKnob (processor, "filterCutoff", 1);
    auto reso = makeWiredKnob (processor, "filterReso", 14);
    auto drift1 = makeWiredKnob (processor, "oscDrift", 16);
    auto drift2 = makeWiredKnob (processor, "oscDrift", 16);
    // Both drift knobs share destination 16, so one slot drives the two of them.
    KnobWidget* knobs[] { cutoff.get(), reso.get(), drift1.get(), drift2.get() };

    // ring is the expected isModulated(), and dot is the expected getLiveModValue().
    struct Expected { bool ring; double dot; };
    struct Case { const char* name; Slot slots[4]; float outputs[4]; Expected knobs[4]; };
    const Case cases[] {
        { "two slots on cutoff add up",
          { { 5, 1, 0.5f }, { 1, 1, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, { 0.4f, 0.3f, 0.0f, 0.0f },
          { { true, 0.85 }, { false, 0.5 }, { false, 0.5 }, { false, 0.5 } } },
        { "the sum is clamped",
          { { 5, 1, 0.5f }, { 1, 1, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, { 0.9f, 0.9f, 0.0f, 0.0f },
          { { true, 1.0 }, { false, 0.5 }, { false, 0.5 }, { false, 0.5 } } },
        { "engine stopped: ring on, dot centred",
          { { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 5, 14, 0.0f }, { 0, 0, 0.0f } }, { 0.0f, 0.0f, 0.0f, 0.0f },
          { { false, 0.5 }, { true, 0.5 }, { false, 0.5 }, { false, 0.5 } } },
        { "amp and pitch light no knob",
          { { 1, 3, 0.5f }, { 2, 7, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, { 0.8f, -0.8f, 0.0f, 0.0f },
          { { false, 0.5 }, { false, 0.5 }, { false, 0.5 }, { false, 0.5 } } },
        { "both drift knobs show one slot",
          { { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 4, 16, -0.6f } }, { 0.0f, 0.0f, 0.0f, -0.6f },
          { { false, 0.5 }, { false, 0.5 }, { true, 0.2 }, { true, 0.2 } } },
        { "a slot without a source adds nothing",
          { { 0, 1, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, { 0.5f, 0.0f, 0.0f, 0.0f },
          { { false, 0.5 }, { false, 0.5 }, { false, 0.5 }, { false, 0.5 } } },
    };

    for (const auto& c : cases)
    {
        setSlots (processor, { c.slots[0], c.slots[1], c.slots[2], c.slots[3] },
                  { c.outputs[0], c.outputs[1], c.outputs[2], c.outputs[3] });

        for (int k = 0; k < 4; ++k)
        {
            // Each knob starts at the opposite ring state and an odd dot, so a refresh that skips
            // a knob fails both checks.
            knobs[k]->setModulated (! c.knobs[k].ring);
            knobs[k]->setLiveModValue (0.123);
        }

        matrix::refreshKnobModulation (processor);

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (knobs[k]->isModulated(), c.knobs[k].ring) << c.name << " knob " << k;
            EXPECT_NEAR (knobs[k]->getLiveModValue(), c.knobs[k].dot, 1.0e-6) << c.name << " knob " << k;
        }
    }
}

TEST_F (KnobRegistryTest, ARefreshTouchesOnlyTheKnobsOfItsOwnProcessor)
{
    // Declared before the knobs, so it is destroyed after them.
    QuarvexAudioProcessor other;
    auto mine = makeWiredKnob (processor, "filterCutoff", 1);
    auto theirs = makeWiredKnob (other, "filterCutoff", 1);

    // mine gets 0.5 + 0.4 / 2 = 0.7.
    setSlots (processor, { { 5, 1, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } }, { 0.4f });
    setSlots (other, { { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
    // An off-centre dot exposes any stray write from the other processor's refresh.
    theirs->setLiveModValue (0.25);
    // Armed on other only; a knob shows it only after its own processor's refresh.
    other.armMidiLearn ("filterCutoff");

    matrix::refreshKnobModulation (processor);
    EXPECT_TRUE (mine->isModulated());
    EXPECT_NEAR (mine->getLiveModValue(), 0.7, 1.0e-6);
    EXPECT_FALSE (mine->isMidiLearnArmed());
    EXPECT_FALSE (theirs->isModulated());
    EXPECT_EQ (theirs->getLiveModValue(), 0.25);
    EXPECT_FALSE (theirs->isMidiLearnArmed());

    matrix::refreshKnobModulation (other);
    EXPECT_FALSE (theirs->isModulated());
    // other has no sourced slot, so the dot returns to centre.
    EXPECT_EQ (theirs->getLiveModValue(), 0.5);
    EXPECT_TRUE (theirs->isMidiLearnArmed());
    EXPECT_TRUE (mine->isModulated());
    EXPECT_NEAR (mine->getLiveModValue(), 0.7, 1.0e-6);
    EXPECT_FALSE (mine->isMidiLearnArmed());
}

// Each window's hooks serve the components inside it: two windows open in one process each
// reach their own, and closing one leaves the other's working.
TEST_F (KnobRegistryTest, HooksServeTheComponentsInsideTheirWindow)
{
    juce::StringArray calls;
    // Each handler records its name and the value it received, for example "a1".
    auto handler = [&calls] (const char* name) { return [&calls, name] (int d) { calls.add (juce::String (name) + juce::String (d)); }; };
    // Looks up both hooks from a component, calling the reveal hook with 1 and the
    // destination-revealed hook with 2. A missing or null hook adds nothing, so the string shows
    // which hooks served the component.
    auto callBoth = [&] (const juce::Component& from)
    {
        calls.clear();
        if (auto h = matrix::revealInMatrixHandler (from)) h (1);
        if (auto h = matrix::destinationRevealedHandler (from)) h (2);
        return calls.joinIntoString (" ");
    };

    // Two windows, each with a panel holding a control; and a control in no window.
    juce::Component first, second, firstPanel, secondPanel, firstControl, secondControl, loose;
    first.addChildComponent (firstPanel);
    firstPanel.addChildComponent (firstControl);
    second.addChildComponent (secondPanel);
    secondPanel.addChildComponent (secondControl);

    // The optionals let hooks be installed and removed in any order. They are declared after the
    // components and calls, so they are destroyed first.
    std::optional<matrix::ScopedMatrixHooks> firstHooks, secondHooks, panelHooks, laterHooks;
    firstHooks.emplace (first, handler ("a"), handler ("A"));
    EXPECT_EQ (callBoth (firstControl), "a1 A2");
    EXPECT_EQ (callBoth (secondControl), "");

    // The window built later does not take the first one's.
    secondHooks.emplace (second, handler ("b"), handler ("B"));
    EXPECT_EQ (callBoth (firstControl), "a1 A2");
    EXPECT_EQ (callBoth (secondControl), "b1 B2");
    // The root itself is served, not only its descendants.
    EXPECT_EQ (callBoth (second), "b1 B2");
    EXPECT_EQ (callBoth (loose), "");

    // Closing either leaves the other's working.
    secondHooks.reset();
    EXPECT_EQ (callBoth (secondControl), "");
    EXPECT_EQ (callBoth (firstControl), "a1 A2");
    secondHooks.emplace (second, handler ("b"), handler ("B"));
    firstHooks.reset();
    EXPECT_EQ (callBoth (firstControl), "");
    EXPECT_EQ (callBoth (secondControl), "b1 B2");

    // The nearest root wins, and on one root the latest installation, until it goes.
    firstHooks.emplace (first, handler ("a"), nullptr);
    panelHooks.emplace (firstPanel, handler ("p"), handler ("P"));
    // firstPanel is a nearer root than first, so its hooks win for firstControl.
    EXPECT_EQ (callBoth (firstControl), "p1 P2");
    EXPECT_EQ (callBoth (first), "a1");
    laterHooks.emplace (first, handler ("c"), handler ("C"));
    EXPECT_EQ (callBoth (first), "c1 C2");
    // Removing the latest installation brings back the earlier one on the same root.
    laterHooks.reset();
    EXPECT_EQ (callBoth (first), "a1");

    // A control moved to another window reaches that window's hooks.
    firstPanel.removeChildComponent (&firstControl);
    secondPanel.addChildComponent (firstControl);
    EXPECT_EQ (callBoth (firstControl), "b1 B2");
}
