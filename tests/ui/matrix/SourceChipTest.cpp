/*
 * Checks SourceChip, the tile a modulation source is dragged from. It covers the chip's build, its
 * colour per source tag, drops on wired and unwired knobs, how a press with or without movement
 * chooses between a drag and the assignment menu, and what that menu assigns. TestChip records
 * drag starts and menus instead of running them, so a caught SourceDetails can be handed to a knob
 * and a caught callback called with a menu id. A drag starts only when the chip sits in a
 * DragAndDropContainer, which DragHost stands for. The menu does nothing until setValueTreeState
 * has been called.
 */
#include "ui/matrix/SourceChip.h"
#include "ui/lookandfeel/Palette.h"
#include "WiredKnobFixture.h"

using namespace wiredknob;
using namespace quarvex::ui;
using quarvex::ui::widgets::SourceChip;

namespace
{
// The chip with its drag start and its menu caught instead of run.
struct TestChip final : SourceChip
{
    using SourceChip::SourceChip;

    // Records what a drag would carry: the chip's tag as description, the chip as source and a
    // default position.
    void startDrag (juce::DragAndDropContainer&, const juce::MouseEvent&) override
    {
        drags.push_back ({ juce::var (tag), this, {} });
    }

    // Keeps the menu and its callback and counts the call, so a test picks an item by id, or with
    // 0 to dismiss.
    void presentAssignMenu (juce::PopupMenu menu, std::function<void (int)> onResult) override
    {
        shownMenu = std::move (menu);
        menuResult = std::move (onResult);
        ++menusShown;
    }

    std::vector<juce::DragAndDropTarget::SourceDetails> drags;
    juce::PopupMenu shownMenu;
    std::function<void (int)> menuResult;
    int menusShown = 0;
};

// The editor's part: the container that drags run in.
struct DragHost final : juce::Component, juce::DragAndDropContainer
{
};

using SourceChipTest = WiredKnobTest;

const juce::Colour paper = juce::Colours::black;
} // namespace

// Default size is 156 x 44, and the title is the label, not the tag.
TEST_F (SourceChipTest, BuiltAsADraggableFocusableTile)
{
    SourceChip chip ("lfo1", "LFO");
    EXPECT_EQ (chip.getBounds(), juce::Rectangle<int> (0, 0, 156, 44));
    EXPECT_EQ (chip.tag, "lfo1");
    EXPECT_EQ (chip.label, "LFO");
    EXPECT_EQ (chip.getTitle(), "LFO");
    EXPECT_EQ (chip.getHelpText(), "Drag to a destination, or press Return to choose a modulation destination.");
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_TRUE (chip.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
}

TEST_F (SourceChipTest, TheDotAndTheHoveredGripWearTheSourcesColour)
{
    // Each known tag has its own palette colour, and an unrecognised tag falls back to the accent.
    const std::pair<const char*, juce::Colour> cases[] {
        { "velocity", palette::sourceVelocity }, { "key", palette::sourceKey }, { "modwheel", palette::sourceModWheel },
        { "aftertouch", palette::sourceAftertouch }, { "lfo1", palette::sourceLfo1 }, { "dcw1Env", palette::sourceDcw1Env },
        { "dcw2Env", palette::sourceDcw2Env }, { "unknown", palette::accent },
    };

    for (const auto& [tag, colour] : cases)
    {
        TestChip chip (tag, "Source");
        EXPECT_EQ (chip.getColour(), colour) << tag;

        // The dot: diameter 10 at (8, 17); its centre pixel. The grip: 3-px dots at x 132 / 137, y 18 / 23.
        const auto idle = uitest::paintComponent (chip, 1.0f, paper);
        EXPECT_TRUE (uitest::coloursClose (idle.getPixelAt (13, 22), colour, 3)) << tag;
        EXPECT_TRUE (uitest::coloursClose (idle.getPixelAt (133, 19), palette::textSecondary, 6)) << tag;

        // mouseEnter is called directly to put the chip in its hovered state: the grip turns from
        // textSecondary to the source colour while the dot stays as it was.
        chip.mouseEnter (uitest::mouseEvent (chip, { 60.0f, 20.0f }, {}));
        const auto hovered = uitest::paintComponent (chip, 1.0f, paper);
        EXPECT_TRUE (uitest::coloursClose (hovered.getPixelAt (133, 19), colour, 6)) << tag;
        EXPECT_TRUE (uitest::coloursClose (hovered.getPixelAt (13, 22), colour, 3)) << tag;

        // The label sits between the dot and the grip.
        EXPECT_GT (uitest::countInk (idle, { 26, 8, 98, 28 }, palette::controlFill, 60), 20) << tag;
    }
}

TEST_F (SourceChipTest, ADragCarriesTheTagToAKnobThatAssignsItOrRefusesIt)
{
    // Wired: the drop fills slot 2 and writes source 5/7 = 0.714 (lfo1), destination 14/22 = 0.636
    // and amount 0.35 as (0.35 + 1) / 2 = 0.675, each as its own gesture. Not wired: the knob
    // declines and nothing is written.
    struct Case { const char* name; const char* parameterId; int destination; bool wired; bool interested; juce::String gestures; };
    const Case cases[] {
        { "RESO (wired)", "filterReso", 14, true, true,
          "mod2Source:begin mod2Source:0.714 mod2Source:end mod2Dest:begin mod2Dest:0.636 mod2Dest:end "
          "mod2Amount:begin mod2Amount:0.675 mod2Amount:end" },
        { "DETUNE (not wired)", "osc2Detune", 10, false, false, "" },
    };

    for (const auto& c : cases)
    {
        // Only slot 1 is in use, so slot 2 is where the drop must land.
        setSlots (processor, { { 1, 3, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
        auto knob = c.wired ? makeWiredKnob (processor, c.parameterId, c.destination) : makeKnob (processor, c.parameterId);

        DragHost editor;
        TestChip chip ("lfo1", "LFO");
        chip.setValueTreeState (&processor.parameters);
        editor.addAndMakeVisible (chip);
        editor.addAndMakeVisible (*knob);

        // Press at (20, 20), then move one pixel right, then further; only the first movement may
        // start the drag.
        uitest::drag (chip, { 20.0f, 20.0f }, { { 21.0f, 20.0f }, { 60.0f, 30.0f } });
        ASSERT_EQ (chip.drags.size(), 1u) << c.name; // one drag, started at the first movement
        EXPECT_EQ (chip.menusShown, 0) << c.name;

        const auto& drag = chip.drags.front();
        EXPECT_EQ (drag.description.toString(), "lfo1") << c.name;
        EXPECT_EQ (drag.sourceComponent.get(), &chip) << c.name;

        // Recording starts after the drag, so only what the drop writes is counted.
        uitest::GestureRecorder gestures (processor);
        EXPECT_EQ (knob->isInterestedInDragSource (drag), c.interested) << c.name;
        knob->itemDragEnter (drag);
        knob->itemDropped (drag);

        EXPECT_EQ (gestures.summary(), c.gestures) << c.name;
        // slotForDestination gives 0 when no slot routes to that destination.
        EXPECT_EQ (matrix::slotForDestination (processor, c.destination), c.wired ? 2 : 0) << c.name;
        editor.removeAllChildren();
    }
}

// The press, the moves and the release go through a window as the system delivers them, at
// the times given (milliseconds after the press): the chip gets JUCE's own mouse events, whose
// "dragged since the press" also holds for a press held longer than 300 ms.
TEST_F (SourceChipTest, AClickWithoutMovementOpensTheMenuAMovementNever)
{
    // A chip-relative position and its time after the press.
    struct Move { juce::Point<float> to; int ms; };
    struct Case { const char* name; bool inContainer; std::vector<Move> moves; int releaseMs; int drags; int menus; };
    // Any movement, even one pixel or away and back, rules out the menu. A drag starts only inside
    // the editor, so outside it a movement leaves neither a drag nor a menu. A still press opens
    // the menu wherever the chip is and however long it is held.
    const Case cases[] {
        { "click in the editor", true, {}, 80, 0, 1 },
        { "click outside any container", false, {}, 80, 0, 1 },
        { "click held 400 ms in the editor", true, {}, 400, 0, 1 },
        { "click held 400 ms outside any container", false, {}, 400, 0, 1 },
        { "drag in the editor", true, { { { 40.0f, 22.0f }, 50 } }, 100, 1, 0 },
        { "drag outside any container", false, { { { 40.0f, 22.0f }, 50 } }, 100, 0, 0 },
        { "a one-pixel nudge in the editor", true, { { { 21.0f, 22.0f }, 50 } }, 100, 1, 0 },
        { "a one-pixel nudge outside any container", false, { { { 21.0f, 22.0f }, 50 } }, 100, 0, 0 },
        { "away and back outside any container", false, { { { 30.0f, 22.0f }, 50 }, { { 20.0f, 22.0f }, 100 } }, 150, 0, 0 },
    };

    // Each case a second after the one before: no press is the second of a double-click.
    auto clock = juce::Time::currentTimeMillis();

    for (const auto& c : cases)
    {
        clock += 1000;
        DragHost editor;
        editor.setSize (200, 60);
        TestChip chip ("lfo1", "LFO");
        chip.setValueTreeState (&processor.parameters);
        if (c.inContainer)
            editor.addAndMakeVisible (chip);

        {
            // The window holds the editor when the chip is inside it, otherwise the chip alone. It
            // closes at the end of the block, before the counts are read.
            uitest::HeadlessWindow window (c.inContainer ? static_cast<juce::Component&> (editor) : chip);
            const juce::Point<float> from { 20.0f, 22.0f };
            auto last = from;

            // Press with the left button, move with it held, then release with no buttons where
            // the pointer last was.
            window.mouseAt (chip, from, uitest::leftButton, clock);
            for (const auto& m : c.moves)
            {
                window.mouseAt (chip, m.to, uitest::leftButton, clock + m.ms);
                last = m.to;
            }
            window.mouseAt (chip, last, {}, clock + c.releaseMs);
        }

        EXPECT_EQ ((int) chip.drags.size(), c.drags) << c.name;
        EXPECT_EQ (chip.menusShown, c.menus) << c.name;

        // The menu it opens is the assignment menu.
        if (c.menus > 0)
        {
            // Fifteen entries: a section header and fourteen destinations, as the next test lists
            // them.
            EXPECT_EQ (uitest::flattenMenu (chip.shownMenu).size(), 15u) << c.name;
        }
    }
}

TEST_F (SourceChipTest, TheMenuAssignsItsDestinationsAndReturnOrSpaceOpenIt)
{
    TestChip chip ("lfo1", "LFO");

    // Without a parameter tree: no menu, by click or key.
    uitest::click (chip, { 20.0f, 20.0f });
    // Return is still consumed with no parameter tree, but no menu opens.
    EXPECT_TRUE (uitest::pressKey (chip, juce::KeyPress::returnKey));
    EXPECT_EQ (chip.menusShown, 0);

    chip.setValueTreeState (&processor.parameters);
    EXPECT_TRUE (uitest::pressKey (chip, juce::KeyPress::returnKey));
    // Return and Shift+Space each open the menu, while 'a' is not consumed.
    EXPECT_TRUE (uitest::pressKey (chip, juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (uitest::pressKey (chip, 'a'));
    EXPECT_EQ (chip.menusShown, 2);

    juce::StringArray items;
    for (const auto& r : uitest::flattenMenu (chip.shownMenu))
        items.add (r.sectionHeader ? "#" + r.text : juce::String (r.id) + ":" + r.text + (r.ticked || ! r.enabled ? "?" : ""));
    EXPECT_EQ (items.joinIntoString ("|"), "#Assign LFO|101:OSC 1 DCW|102:OSC 2 DCW|103:OSC 2 detune|104:OSC 1 level|105:OSC 2 level|"
                                           "106:Filter cutoff|107:Filter resonance|108:Filter envelope|109:Drive|110:Sub level|"
                                           "111:Noise level|112:LFO 1 rate|113:LFO 1 depth|114:Output");

    // Menu ids are not destination indices: 107 assigns destination 14, and 114 assigns
    // destination 19.
    struct Case { const char* name; int menuId; int destination; bool assigned; };
    const Case cases[] {
        { "Output, which no knob shows", 114, 19, true },
        { "Filter resonance", 107, 14, true },
        { "dismissed", 0, 0, false },
    };

    for (const auto& c : cases)
    {
        // With only slot 1 used, an assignment goes to slot 2 as lfo1's source index 5 at amount
        // 0.35, making two active slots. A result of 0 writes nothing.
        setSlots (processor, { { 1, 3, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
        uitest::GestureRecorder gestures (processor);
        chip.menuResult (c.menuId);

        if (c.assigned)
        {
            const auto s = getSlot (processor, 2);
            EXPECT_EQ (s.source, 5) << c.name;
            EXPECT_EQ (s.destination, c.destination) << c.name;
            EXPECT_NEAR (s.amount, 0.35f, 1.0e-6f) << c.name;
            EXPECT_EQ (matrix::countActiveModulations (processor), 2) << c.name;
        }
        else
        {
            EXPECT_TRUE (gestures.events().empty()) << c.name << ": " << gestures.summary();
        }
    }

    // No free slot: nothing happens.
    setSlots (processor, { { 1, 3, 0.5f }, { 2, 4, 0.1f }, { 3, 5, 0.1f }, { 4, 6, 0.1f } });
    {
        uitest::GestureRecorder gestures (processor);
        chip.menuResult (109);
        EXPECT_TRUE (gestures.events().empty()) << gestures.summary();
    }

    // A result that arrives after the chip has gone does nothing.
    setSlots (processor, { { 1, 3, 0.5f }, { 0, 0, 0.0f }, { 0, 0, 0.0f }, { 0, 0, 0.0f } });
    auto chipToGo = std::make_unique<TestChip> ("modwheel", "Wheel");
    chipToGo->setValueTreeState (&processor.parameters);
    uitest::pressKey (*chipToGo, juce::KeyPress::returnKey);
    // The callback outlives the chip. Calling it with 106 after the chip is destroyed must leave
    // slot 2 without a source.
    auto late = chipToGo->menuResult;
    chipToGo.reset();
    late (106);
    EXPECT_EQ (getSlot (processor, 2).source, 0);
}
