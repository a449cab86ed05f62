/*
 * Checks the modulation matrix slide-out against a live processor: four RoutingRow children bound
 * to slots 1 to 4 under a heading and a close button, rows that follow slot changes from a wired
 * knob, a host thread, the matrix helpers or a preset load, row edits that reach the host as one
 * gesture per parameter, a source menu, hover flashes on knobs, and teardown with updates still
 * queued. TestSlideOut catches the source menu so a test can answer it by calling menuResult. Each
 * change is followed by uitest::runDisplayTick before a row is read, since rows show slot changes
 * once pending messages have run. shown() turns a row into a comparable Shown value.
 */
#include "ui/matrix/MatrixSlideOut.h"
#include "WiredKnobFixture.h"

#include <thread>

using namespace wiredknob;
using quarvex::ui::widgets::MatrixSlideOut;
using quarvex::ui::widgets::RoutingRow;

namespace
{
// The panel with its source menu caught instead of shown.
struct TestSlideOut final : MatrixSlideOut
{
    using MatrixSlideOut::MatrixSlideOut;

    // Instead of opening a popup, keeps the menu, the component it would hang from and the result
    // callback, and counts the call. A test then picks an item by calling menuResult with its id,
    // or with 0 for a dismissed menu.
    void presentSourceMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult) override
    {
        shownMenu = std::move (menu);
        menuTarget = &target;
        menuResult = std::move (onResult);
        ++menusShown;
    }

    // Only the most recent menu is kept; menusShown tells how many times the panel asked for one.
    juce::PopupMenu shownMenu;
    juce::Component* menuTarget = nullptr;
    std::function<void (int)> menuResult;
    int menusShown = 0;
};

// Collects the direct RoutingRow children in child order. The fixture treats index i as slot i +
// 1, which the first test checks through getSlotNumber.
std::vector<RoutingRow*> rowsOf (juce::Component& panel)
{
    std::vector<RoutingRow*> rows;
    for (auto* child : panel.getChildren())
        if (auto* row = dynamic_cast<RoutingRow*> (child))
            rows.push_back (row);
    return rows;
}

// Returns the first direct child of the given type whose accessible title matches, or nullptr;
// grandchildren are not searched.
template <typename Type>
Type* childWithTitle (juce::Component& panel, const juce::String& title)
{
    for (auto* child : panel.getChildren())
        if (auto* c = dynamic_cast<Type*> (child); c != nullptr && c->getTitle() == title)
            return c;
    return nullptr;
}

// What a row shows.
struct Shown
{
    juce::String source; // "" when the source button is hidden
    juce::String destination;
    float amount;        // the bar's value; ignored when the bar is hidden
    bool exp;

    // The bar's value comes from a float parameter, so amounts are compared within 1e-4 rather
    // than bit for bit.
    bool operator== (const Shown& o) const
    {
        return source == o.source && destination == o.destination && std::abs (amount - o.amount) < 1.0e-4f && exp == o.exp;
    }
};

// Lets gtest print a failing Shown as, for example, {VEL, amp, 0.5, LIN}.
std::ostream& operator<< (std::ostream& os, const Shown& s)
{
    return os << "{" << s.source << ", " << s.destination << ", " << s.amount << ", " << (s.exp ? "EXP" : "LIN") << "}";
}

// Reads a row as the user sees it. An empty row hides its source button and bar, so those read as
// "" and 0. On the way it checks that the bar is shown exactly when the source is, and that
// exactly one of LIN and EXP is on.
Shown shown (RoutingRow& row)
{
    const bool filled = row.sourceButton.isVisible();
    EXPECT_EQ (row.amountBar.isVisible(), filled);
    EXPECT_NE (row.linCell.getToggleState(), row.expCell.getToggleState());
    return { filled ? row.sourceButton.getButtonText() : juce::String(), row.destinationBox.getText(),
             filled ? row.amountBar.getValue() : 0.0f, row.expCell.getToggleState() };
}

// Runs a display tick after the click so any refresh the click sets off has reached the rows
// before the test reads them.
void click (juce::Button& button)
{
    button.triggerClick();
    uitest::runDisplayTick();
}

// Sends one mouse move at (6, 6), in the destination box's coordinates, straight to the row's
// hover relay without a window.
void hover (RoutingRow& row)
{
    row.getHoverRelay().mouseMove (uitest::mouseEvent (row.destinationBox, { 6.0f, 6.0f }, {}));
}

// Counts pixels whose colours differ beyond tolerance 6, walking a's size; b must be at least that
// large.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! uitest::coloursClose (a.getPixelAt (x, y), b.getPixelAt (x, y), 6))
                ++n;
    return n;
}

// Sets a slot's curve choice by index. For example, slot 2 with curve 1 sets matrix2Curve to 1,
// which the rows show as EXP.
void setCurve (QuarvexAudioProcessor& p, int slot, int curve)
{
    matrix::setChoiceIndex (p.parameters, "matrix" + juce::String (slot) + "Curve", curve);
}

struct MatrixSlideOutTest : WiredKnobTest
{
    // Builds a fresh panel per test at 1068 x 320, the size all the bound checks below assume. It
    // stops the test early unless exactly four rows exist, so rows[0..3] is valid in every test.
    void SetUp() override
    {
        WiredKnobTest::SetUp();
        panel = std::make_unique<TestSlideOut> (processor);
        panel->setSize (1068, 320);
        rows = rowsOf (*panel);
        ASSERT_EQ (rows.size(), 4u);
    }

    // Destroys the panel first, then runs a display tick so messages it queued are drained before
    // the base fixture tears the processor down.
    void TearDown() override
    {
        panel.reset();
        uitest::runDisplayTick();
        WiredKnobTest::TearDown();
    }

    std::unique_ptr<TestSlideOut> panel;
    std::vector<RoutingRow*> rows;
};
} // namespace

TEST_F (MatrixSlideOutTest, FourRowsBoundToTheFourSlotsLaidOutUnderTheHeading)
{
    auto* heading = dynamic_cast<juce::Label*> (panel->getChildComponent (0));
    ASSERT_NE (heading, nullptr);
    EXPECT_EQ (heading->getText(), "MODULATION MATRIX");
    // The heading spans the inner width 1036 less the 28 px close button beside it: 1008.
    EXPECT_EQ (heading->getBounds(), juce::Rectangle<int> (16, 16, 1008, 28));

    auto* close = childWithTitle<juce::TextButton> (*panel, "Close modulation matrix");
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (1024, 16, 28, 28));
    EXPECT_EQ (close->getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (close->getTooltip(), "Close modulation matrix");
    EXPECT_EQ (close->getHelpText(), "Close the modulation matrix.");
    EXPECT_TRUE (close->getWantsKeyboardFocus());

    // Side margins of 16 px give a width of 1068 - 32 = 1036. Rows are 60 px tall with 8 px
    // between them from y 52 (52, 120, 188). The last row gets what remains, 320 - 16 - 256 = 48,
    // leaving a 16 px bottom margin.
    const juce::Rectangle<int> bounds[] { { 16, 52, 1036, 60 }, { 16, 120, 1036, 60 }, { 16, 188, 1036, 60 }, { 16, 256, 1036, 48 } };

    for (int i = 0; i < 4; ++i)
    {
        auto& row = *rows[(size_t) i];
        EXPECT_EQ (row.getSlotNumber(), i + 1);
        EXPECT_EQ (row.getBounds(), bounds[i]);
        EXPECT_TRUE (row.isVisible());
        // Each row offers 23 destinations, from "off" to "osc2 pw", whose ids run 1 to 23, one
        // above their index.
        EXPECT_EQ (row.destinationBox.getNumItems(), 23);
        EXPECT_EQ (row.destinationBox.getItemText (0), "off");
        EXPECT_EQ (row.destinationBox.getItemId (0), 1);
        EXPECT_EQ (row.destinationBox.getItemText (22), "osc2 pw");
        EXPECT_EQ (row.destinationBox.getItemId (22), 23);
    }

    // The fourth row's bar is centred in its 48-px height.
    EXPECT_EQ (rows[3]->amountBar.getY(), 16);

    // Defaults: slot 1 velocity -> amp at 0.5, the others empty.
    EXPECT_EQ (shown (*rows[0]), (Shown { "VEL", "amp", 0.5f, false }));
    // A slot with no source shows "--" as its destination and hides its source and bar.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (shown (*rows[(size_t) i]), (Shown { "", "--", 0.0f, false })) << i;

    // The amount sliders only carry attachments: nobody sees them.
    int hiddenSliders = 0;
    // Counts direct Slider children: four in all, one per row, each present yet hidden.
    for (auto* child : panel->getChildren())
        if (dynamic_cast<juce::Slider*> (child) != nullptr)
        {
            ++hiddenSliders;
            EXPECT_FALSE (child->isVisible());
        }
    EXPECT_EQ (hiddenSliders, 4);
}

TEST_F (MatrixSlideOutTest, TheCloseButtonCallsOnClose)
{
    auto* close = childWithTitle<juce::TextButton> (*panel, "Close modulation matrix");
    ASSERT_NE (close, nullptr);
    click (*close); // nothing set: nothing happens

    int closes = 0;
    // Once onClose is set, a click calls it exactly once.
    panel->onClose = [&] { ++closes; };
    click (*close);
    EXPECT_EQ (closes, 1);
}

TEST_F (MatrixSlideOutTest, RowsShowSlotChangesFromAnywhereOnceMessagesHaveRun)
{
    // Each case resets the slots, applies its change to the processor, then compares the 0-based
    // row before and after a display tick. Row 0 must stay unchanged throughout.
    struct Case { const char* name; std::function<void (QuarvexAudioProcessor&)> change; int row; Shown before, after; };

    const Case cases[] {
        { "the ring of a wired knob", [] (QuarvexAudioProcessor& p)
          {
              auto knob = makeWiredKnob (p, "filterCutoff", 1);
              // Aims 24 px above the centre of the size-1 knob box, on its modulation ring. A 30
              // px upward drag moves slot 2's amount by 0.3, from 0.35 to 0.65.
              const juce::Point<float> ring { (float) knob->getWidth() / 2.0f, (float) quarvex::ui::widgets::knobSizeGeometry (1).box / 2.0f - 24.0f };
              uitest::drag (*knob, ring, { ring + juce::Point<float> (0.0f, -30.0f) }); // +0.3
          },
          1, { "LFO1", "cutoff", 0.35f, false }, { "LFO1", "cutoff", 0.65f, false } },
        { "the host, on another thread", [] (QuarvexAudioProcessor& p)
          {
              // Two hundred amount writes flood the queue before the final values, and the row
              // must show only the last ones. Source 3/7 is choice 3 of 8, MWHL. Destination 14/22
              // is index 14, resonance. Amount 0.2 on the -1..1 range is 0.2 * 2 - 1 = -0.6. Curve
              // 1 is EXP.
              std::thread host ([&p]
              {
                  for (int i = 0; i < 200; ++i)
                      p.parameters.getParameter ("mod3Amount")->setValueNotifyingHost ((float) (i % 10) / 10.0f);

                  p.parameters.getParameter ("mod3Source")->setValueNotifyingHost (3.0f / 7.0f);
                  p.parameters.getParameter ("mod3Dest")->setValueNotifyingHost (14.0f / 22.0f);
                  p.parameters.getParameter ("mod3Amount")->setValueNotifyingHost (0.2f);
                  p.parameters.getParameter ("matrix3Curve")->setValueNotifyingHost (1.0f);
              });
              host.join();
          },
          2, { "", "--", 0.0f, false }, { "MWHL", "resonance", -0.6f, true } },
        { "the assignment of a dropped source", [] (QuarvexAudioProcessor& p) { matrix::assignModulation (p.parameters, 7, 22); },
          2, { "", "--", 0.0f, false }, { "DCW2", "osc2 pw", 0.35f, false } },
        { "a removed modulation", [] (QuarvexAudioProcessor& p) { matrix::removeModulationForDestination (p.parameters, 1); },
          1, { "LFO1", "cutoff", 0.35f, false }, { "", "--", 0.0f, false } },
        { "a removed modulation assigned again", [] (QuarvexAudioProcessor& p)
          {
              // The tick lets the emptied row show before the same destination is assigned again,
              // so the reassignment reaches a row that already reads empty.
              matrix::removeModulationForDestination (p.parameters, 1);
              uitest::runDisplayTick();
              matrix::assignModulation (p.parameters, 2, 1); // the same slot, its destination kept
          },
          1, { "LFO1", "cutoff", 0.35f, false }, { "KEY", "cutoff", 0.35f, false } },
    };

    // In the assignment case, source 7 (DCW2) and destination 22 land in slot 3, the first empty
    // one, at amount 0.35. removeModulationForDestination (1) empties slot 2, the one routed to
    // cutoff.
    for (const auto& c : cases)
    {
        // Triples are source, destination and amount. Each case starts from slot 1 VEL -> amp at
        // 0.5 and slot 2 LFO1 -> cutoff at 0.35, slots 3 and 4 empty, and every curve LIN.
        setSlots (processor, { { 1, 3, 0.5f }, { 5, 1, 0.35f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
        for (int slot = 1; slot <= 4; ++slot)
            setCurve (processor, slot, 0);
        uitest::runDisplayTick();
        auto& row = *rows[(size_t) c.row];
        ASSERT_EQ (shown (row), c.before) << c.name;

        c.change (processor);
        uitest::runDisplayTick();
        EXPECT_EQ (shown (row), c.after) << c.name;
        EXPECT_EQ (shown (*rows[0]), (Shown { "VEL", "amp", 0.5f, false })) << c.name;
    }
}

TEST_F (MatrixSlideOutTest, APresetLoadShowsInEveryRow)
{
    // Takes the current state, rewrites the chosen PARAM values in place and loads it back, as a
    // preset load would.
    auto xml = processor.getStateXml();
    ASSERT_NE (xml, nullptr);

    const std::map<juce::String, double> preset {
        { "mod1Source", 2 }, { "mod1Dest", 2 }, { "mod1Amount", -0.4 }, { "matrix1Curve", 1 },
        { "mod2Source", 4 }, { "mod2Dest", 8 }, { "mod2Amount", 0.8 }, { "matrix2Curve", 0 },
        { "mod3Source", 0 }, { "mod3Dest", 7 }, { "mod3Amount", 0.1 }, { "matrix3Curve", 1 },
        { "mod4Source", 7 }, { "mod4Dest", 22 }, { "mod4Amount", -1.0 }, { "matrix4Curve", 0 },
    };

    // Values are plain, not normalised: choice indices, and amounts in -1..1. For example,
    // mod1Source 2 is KEY and matrix1Curve 1 is EXP.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (const auto it = preset.find (param->getStringAttribute ("id")); it != preset.end())
            param->setAttribute ("value", it->second);

    ASSERT_TRUE (processor.applyStateXml (*xml));
    uitest::runDisplayTick();

    EXPECT_EQ (shown (*rows[0]), (Shown { "KEY", "drive", -0.4f, true }));
    EXPECT_EQ (shown (*rows[1]), (Shown { "AT", "osc1 level", 0.8f, false }));
    // Slot 3 has source 0, OFF, so its row is empty and shows "--", while its EXP curve still
    // shows.
    EXPECT_EQ (shown (*rows[2]), (Shown { "", "--", 0.0f, true }));
    EXPECT_EQ (shown (*rows[3]), (Shown { "DCW2", "osc2 pw", -1.0f, false }));
    EXPECT_TRUE (rows[0]->isActive());
    EXPECT_FALSE (rows[2]->isActive());
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "mod3Dest"), 7); // "--" is only shown
}

TEST_F (MatrixSlideOutTest, EveryEditInARowIsOneGestureOnTheParameterItChanges)
{
    // Each case acts on row 1 (slot 2) after the slots are reset, with slot 2's curve set to
    // curve. It lists the host gestures expected, with values normalised to three decimals; an
    // empty string means no gesture at all.
    struct Case { const char* name; std::function<void (TestSlideOut&, RoutingRow&)> act; const char* gestures; int curve = 0; };
    const Case cases[] {
        { "pick a destination", [] (TestSlideOut&, RoutingRow& r) { r.destinationBox.setSelectedId (3); },
          "mod2Dest:begin mod2Dest:0.091 mod2Dest:end" },
        { "pick the shown destination", [] (TestSlideOut&, RoutingRow& r) { r.destinationBox.setSelectedId (2); }, "" },
        { "EXP", [] (TestSlideOut&, RoutingRow& r) { click (r.expCell); },
          "matrix2Curve:begin matrix2Curve:1.000 matrix2Curve:end" },
        { "LIN while LIN", [] (TestSlideOut&, RoutingRow& r) { click (r.linCell); }, "" },
        { "LIN while EXP", [] (TestSlideOut&, RoutingRow& r) { click (r.linCell); },
          "matrix2Curve:begin matrix2Curve:0.000 matrix2Curve:end", 1 },
        { "EXP while EXP", [] (TestSlideOut&, RoutingRow& r) { click (r.expCell); }, "", 1 },
        { "KEY from the source menu", [] (TestSlideOut& p, RoutingRow& r) { click (r.sourceButton); p.menuResult (3); },
          "mod2Source:begin mod2Source:0.286 mod2Source:end" },
        { "OFF from the source menu", [] (TestSlideOut& p, RoutingRow& r) { click (r.sourceButton); p.menuResult (1); },
          "mod2Source:begin mod2Source:0.000 mod2Source:end" },
        { "source menu dismissed", [] (TestSlideOut& p, RoutingRow& r) { click (r.sourceButton); p.menuResult (0); }, "" },
        { "clear", [] (TestSlideOut&, RoutingRow& r) { click (r.clearButton); },
          "mod2Source:begin mod2Source:0.000 mod2Source:end mod2Dest:begin mod2Dest:0.000 mod2Dest:end "
          "mod2Amount:begin mod2Amount:0.500 mod2Amount:end" },
        { "hover", [] (TestSlideOut&, RoutingRow& r) { hover (r); }, "" },
    };

    for (const auto& c : cases)
    {
        setSlots (processor, { { 1, 3, 0.5f }, { 5, 1, 0.35f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
        setCurve (processor, 2, c.curve);
        uitest::runDisplayTick();

        // The recorder starts after setup, so only the act's writes count. Destination id 3 is
        // index 2, and 2/22 = 0.091. KEY is menu id 3, index 2, and 2/7 = 0.286. Clearing writes
        // amount 0, which is 0.5 normalised. Picking what is already set, or hovering, writes
        // nothing.
        const uitest::HostRecorder gestures (processor);
        c.act (*panel, *rows[1]);
        uitest::runDisplayTick();
        EXPECT_EQ (gestures.summary(), c.gestures) << c.name;
    }
}

TEST_F (MatrixSlideOutTest, TheSourceMenuListsTheShortTagsWithTheCurrentOneTicked)
{
    // Slot 2 holds source 6, DCW1, so menu id 7 is ticked; menu ids are the source index plus 1.
    setSlots (processor, { { 1, 3, 0.5f }, { 6, 4, -0.3f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
    uitest::runDisplayTick();

    click (rows[1]->sourceButton);
    ASSERT_EQ (panel->menusShown, 1);
    // The menu hangs from the source button of the clicked row.
    EXPECT_EQ (panel->menuTarget, &rows[1]->sourceButton);

    juce::StringArray items;
    for (const auto& r : uitest::flattenMenu (panel->shownMenu))
        items.add (juce::String (r.id) + ":" + r.text + (r.ticked ? "*" : ""));
    EXPECT_EQ (items.joinIntoString (" "), "1:OFF 2:VEL 3:KEY 4:MWHL 5:AT 6:LFO1 7:DCW1* 8:DCW2");

    // OFF frees the slot and keeps its destination and amount; the row empties.
    panel->menuResult (1);
    uitest::runDisplayTick();
    // The cleared slot keeps destination 4 and amount -0.3; only its source went to 0.
    EXPECT_EQ (getSlot (processor, 2).destination, 4);
    EXPECT_NEAR (getSlot (processor, 2).amount, -0.3f, 1.0e-6f);
    EXPECT_EQ (shown (*rows[1]), (Shown { "", "--", 0.0f, false }));

    // A result that arrives after the panel has gone changes nothing.
    click (rows[0]->sourceButton);
    // Copies the callback, then destroys the panel before calling it with 5 (AT). Slot 1 must keep
    // source 1, VEL.
    auto late = panel->menuResult;
    panel.reset();
    late (5);
    EXPECT_EQ (getSlot (processor, 1).source, 1);
}

TEST_F (MatrixSlideOutTest, HoveringARowFlashesTheKnobsOfItsDestination)
{
    QuarvexAudioProcessor other;
    juce::Array<int> revealed;
    // Installs hooks on the panel for the whole test: the second is left unset, and the third
    // records each destination a hover reveals.
    const matrix::ScopedMatrixHooks hooks (*panel, nullptr, [&] (int d) { revealed.add (d); });

    struct Case { const char* name; int row; bool cutoff, reso, drive; juce::Array<int> revealed; };
    const Case cases[] {
        { "velocity -> amp: no knob, the hook still hears", 0, false, false, false, { 3 } },
        { "lfo -> cutoff", 1, true, false, false, { 1 } },
        { "cleared slot", 2, false, false, false, {} },
        { "source off, destination resonance", 3, false, true, false, { 14 } },
    };

    for (const auto& c : cases)
    {
        // Slot 4 has no source but destination 14, resonance, so a hover flashes by destination
        // alone. Slot 3 is cleared and reveals nothing. Velocity -> amp reveals 3 even though no
        // amp knob exists.
        setSlots (processor, { { 1, 3, 0.5f }, { 5, 1, 0.35f }, { 0, 0, 0.0f }, { 0, 14, 0.0f } });
        uitest::runDisplayTick();
        revealed.clear();

        // The knobs of this processor, and the cutoff knob of another plug-in instance.
        std::unique_ptr<KnobWidget> knobs[] { makeWiredKnob (processor, "filterCutoff", 1), makeWiredKnob (processor, "filterReso", 14),
                                              makeWiredKnob (processor, "drive", 2), makeWiredKnob (other, "filterCutoff", 1) };
        // Knobs are made fresh in each case so no highlight carries over; their idle images are
        // the baseline.
        std::vector<juce::Image> before;
        for (auto& k : knobs)
            before.push_back (uitest::paintComponent (*k));

        hover (*rows[(size_t) c.row]);

        // A flashed knob wears its highlight.
        const bool expected[] { c.cutoff, c.reso, c.drive, false };
        // More than 20 changed pixels counts as a flash. The other instance's cutoff knob must
        // never flash, since hovers reach only this processor's knobs.
        for (size_t k = 0; k < std::size (knobs); ++k)
            EXPECT_EQ (differingPixels (before[k], uitest::paintComponent (*knobs[k])) > 20, expected[k]) << c.name << ", knob " << k;

        EXPECT_EQ (revealed, c.revealed) << c.name;
    }
}

TEST_F (MatrixSlideOutTest, APanelDestroyedWithRefreshesAndUpdatesInFlightLeavesNothingBehind)
{
    // Changes from another thread queue refreshes and attachment updates; the panel goes
    // before they run, and the sanitizers watch what they touch.
    std::thread host ([this]
    {
        // Every slot gets source 5/7 (LFO1), destination slot/22, amount 0.9 (0.8 on -1..1) and
        // EXP. Slot 4's destination 4 is osc1 dcw.
        for (int slot = 1; slot <= 4; ++slot)
        {
            const auto n = juce::String (slot);
            processor.parameters.getParameter ("mod" + n + "Source")->setValueNotifyingHost (5.0f / 7.0f);
            processor.parameters.getParameter ("mod" + n + "Dest")->setValueNotifyingHost ((float) slot / 22.0f);
            processor.parameters.getParameter ("mod" + n + "Amount")->setValueNotifyingHost (0.9f);
            processor.parameters.getParameter ("matrix" + n + "Curve")->setValueNotifyingHost (1.0f);
        }
    });
    host.join();

    // The panel goes while the messages queued by the thread are still pending; the tick then runs
    // them with no panel to touch.
    panel.reset();
    uitest::runDisplayTick();

    // A new panel picks the slots up as they are.
    TestSlideOut fresh (processor);
    fresh.setSize (1068, 320);
    const auto freshRows = rowsOf (fresh);
    EXPECT_EQ (shown (*freshRows[3]), (Shown { "LFO1", "osc1 dcw", 0.8f, true }));
}
