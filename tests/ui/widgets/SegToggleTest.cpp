/*
 * Checks SegToggle, a row of SegCell buttons, one per label, that share a radio group and show a
 * choice parameter's index. The tests cover each cell's size from its label, how the cells share a
 * given width with gaps between them, and what a host hears of a click. They also check that
 * changes made elsewhere, even from another thread, relight the cells only at the display clock's
 * next tick. Which cells are lit is read both from the buttons' toggle state and from the painted
 * image, and the two must agree.
 */
#include "ui/widgets/SegToggle.h"
#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/FontRoles.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quarvex::ui;
using quarvex::ui::widgets::SegCell;
using quarvex::ui::widgets::SegToggle;

namespace
{
// A choice parameter of its own, outside any processor: nothing else listens to it or posts.
std::unique_ptr<juce::AudioParameterChoice> makeChoice (int numChoices, int defaultIndex = 0)
{
    // The parameter's own item names are never shown: a toggle takes its labels separately and
    // uses only the index.
    juce::StringArray choices;
    for (int i = 0; i < numChoices; ++i)
        choices.add ("item " + juce::String (i));

    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "choice", 1 }, "choice", choices, defaultIndex);
}

const juce::StringArray shapes { "sine", "tri", "sqr", "s&h" };

// Which cells look lit: a lit cell's outline is the lime accent, a dark one's the grey line.
juce::Array<int> litCellsAsPainted (SegToggle& toggle)
{
    const auto image = uitest::paintComponent (toggle);
    juce::Array<int> lit;

    for (int i = 0; i < toggle.getNumCells(); ++i)
    {
        const auto& cell = toggle.getCell (i);
        // Samples the cell's left edge halfway down, where its outline is drawn; the lime accent
        // reads as strong green with little blue.
        const auto p = image.getPixelAt (cell.getX(), cell.getY() + cell.getHeight() / 2);

        if (p.getGreen() > 100 && p.getBlue() < 50)
            lit.add (i);
    }

    return lit;
}

juce::Array<int> litCells (SegToggle& toggle)
{
    juce::Array<int> lit;

    for (int i = 0; i < toggle.getNumCells(); ++i)
        if (toggle.getCell (i).getToggleState())
            lit.add (i);

    // The toggle state and the painted outline must agree on every call.
    EXPECT_EQ (lit, litCellsAsPainted (toggle));
    return lit;
}

void clickCell (SegToggle& toggle, int index)
{
    toggle.getCell (index).triggerClick();
    // triggerClick goes through the message queue, so the click takes effect only once pending
    // messages run.
    uitest::runPendingMessages();
}
} // namespace

TEST (SegToggle, BuildsOneCellPerLabelSizedToItsLabelWithTheCurrentChoiceLit)
{
    // Four choices with index 2 current, so cell 2 must start lit.
    auto parameter = makeChoice (4, 2);
    SegToggle toggle (*parameter, shapes);

    ASSERT_EQ (toggle.getNumCells(), 4);
    int sum = 0;

    for (int i = 0; i < 4; ++i)
    {
        auto& cell = toggle.getCell (i);
        EXPECT_EQ (cell.getName(), shapes[i]);
        EXPECT_EQ (cell.getButtonText(), shapes[i]);
        EXPECT_EQ (cell.getTitle(), shapes[i]);
        EXPECT_EQ (cell.getParentComponent(), &toggle);
        EXPECT_TRUE (cell.isVisible());
        EXPECT_TRUE (cell.getClickingTogglesState());
        EXPECT_TRUE (cell.getWantsKeyboardFocus());
        EXPECT_EQ (cell.getRadioGroupId(), toggle.getRadioGroupId());
        EXPECT_TRUE (cell.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        // A SegCell built alone has the width its label gives it, so the sum of these is what the
        // toggle asks for with no gap.
        sum += SegCell (shapes[i]).getWidth();
    }

    EXPECT_EQ (toggle.getPreferredWidth(), sum);
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, sum, 32));
    EXPECT_EQ (litCells (toggle), juce::Array<int> ({ 2 }));

    // A toggle without labels has no cells and lays out nothing.
    SegToggle none (*parameter, {});
    EXPECT_EQ (none.getNumCells(), 0);
    EXPECT_EQ (none.getBounds(), juce::Rectangle<int> (0, 0, 0, 32));
    none.setSize (100, 32);
    EXPECT_EQ (none.getNumChildComponents(), 0);
}

TEST (SegToggle, CellWidthsComeFromTheLabelMeasuredInCapitals)
{
    // max (43, Heading width of the label in capitals + 24).
    for (const auto* label : { "x", "sine", "s&h", "lowpass 24", "EXP" })
    {
        SegCell cell (label);
        const auto measured = roleTextWidth (FontRole::Heading, juce::String (label).toUpperCase());
        // A label whose measured width plus 24 falls under 43, like "x", gets the 43 minimum.
        EXPECT_EQ (cell.getWidth(), juce::jmax (43, measured + 24)) << label;
        EXPECT_EQ (cell.getHeight(), 32) << label;
    }

    EXPECT_EQ (SegCell ("x").getWidth(), 43);
    EXPECT_EQ (roleTextWidth (FontRole::Heading, "sine"), roleTextWidth (FontRole::Heading, "SINE"));
    EXPECT_GT (roleTextWidth (FontRole::Heading, "lowpass 24"), roleTextWidth (FontRole::Heading, "sine"));
    EXPECT_EQ (roleTextWidth (FontRole::Heading, ""), 0);

    const auto exact = makeFont (FontRole::Value).getStringWidthFloat ("12.5 Hz");
    // roleTextWidth rounds the font's fractional width up to whole pixels.
    EXPECT_EQ (roleTextWidth (FontRole::Value, "12.5 Hz"), (int) std::ceil (exact));
}

TEST (SegToggle, CellsShareTheWidthEquallyWithTheGapBetweenThem)
{
    auto parameter = makeChoice (4);
    struct Case { int cells, width, gap; std::vector<juce::Rectangle<int>> bounds; };
    // Traced: 100 px less two 4 px gaps leaves 92, and 92 / 3 is 30 with 2 left over. So the first
    // two cells get 31 and the last 30, at x 0, 35 and 70. At 6 px the gaps alone exceed the
    // width, and each cell is 0 wide, still one gap apart.
    const Case cases[] {
        { 3, 100, 4, { { 0, 0, 31, 32 }, { 35, 0, 31, 32 }, { 70, 0, 30, 32 } } },
        { 4, 120, 0, { { 0, 0, 30, 32 }, { 30, 0, 30, 32 }, { 60, 0, 30, 32 }, { 90, 0, 30, 32 } } },
        { 3, 6, 4, { { 0, 0, 0, 32 }, { 4, 0, 0, 32 }, { 8, 0, 0, 32 } } }, // narrower than its gaps
    };

    for (const auto& c : cases)
    {
        juce::StringArray labels;
        for (int i = 0; i < c.cells; ++i)
            labels.add (juce::String::charToString ((juce::juce_wchar) ('a' + i)));

        SegToggle toggle (*parameter, labels);
        toggle.setGap (c.gap);
        // setGap comes first because it resizes the toggle; setSize then imposes the width under
        // test.
        toggle.setSize (c.width, 32);

        for (int i = 0; i < c.cells; ++i)
            EXPECT_EQ (toggle.getCell (i).getBounds(), c.bounds[(size_t) i]) << c.width << " px, cell " << i;
    }
}

TEST (SegToggle, SetGapResizesToThePreferredWidthAtTheSamePosition)
{
    auto parameter = makeChoice (4);
    SegToggle toggle (*parameter, shapes);
    const int cellsOnly = toggle.getPreferredWidth();
    toggle.setTopLeftPosition (20, 30);
    toggle.setSize (500, 40);

    toggle.setGap (4);
    // Four cells have three gaps, so 3 x 4 = 12 px is added.
    EXPECT_EQ (toggle.getPreferredWidth(), cellsOnly + 12);
    // setGap resized the 500 by 40 toggle back to its preferred width and a 32 px height, keeping
    // its top-left corner at 20, 30.
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (20, 30, cellsOnly + 12, 32));
    EXPECT_EQ (toggle.getCell (1).getX(), toggle.getCell (0).getRight() + 4);

    // The same gap again changes nothing.
    toggle.setSize (300, 32);
    toggle.setGap (4);
    // The gap is unchanged, so the 300 px width set by hand survives.
    EXPECT_EQ (toggle.getWidth(), 300);
}

// What a host recording automation in touch mode hears of a click on each of the program's
// toggles: one gesture around the new value, and nothing for the lit cell.
TEST (SegToggle, AClickIsOneGestureForTheHostAndTheLitCellSendsNothing)
{
    struct Case { const char* id; juce::StringArray labels; int start; int clicked; const char* heard; };
    const Case cases[] {
        { "noiseColour", { "white", "pink", "brown" }, 0, 2, "noiseColour:begin noiseColour:1.000 noiseColour:end" },
        { "filterModel", { "ladder", "diode", "state", "phase" }, 1, 2, "filterModel:begin filterModel:0.667 filterModel:end" },
        { "driveMode", { "soft", "diode", "fold" }, 2, 0, "driveMode:begin driveMode:0.000 driveMode:end" },
        { "lfo1Shape", shapes, 0, 3, "lfo1Shape:begin lfo1Shape:1.000 lfo1Shape:end" },
        { "lfo1Sync", { "free", "sync" }, 0, 1, "lfo1Sync:begin lfo1Sync:1.000 lfo1Sync:end" },
        { "lfo1Sync", { "free", "sync" }, 1, 1, "" },
        { "filterModel", { "ladder", "diode", "state", "phase" }, 3, 3, "" },
    };

    QuarvexAudioProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " from " + juce::String (c.start) + " to " + juce::String (c.clicked));
        auto& parameter = *dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (c.id));
        // The start index is set before the toggle exists, and pending messages are run so
        // anything this queued is handled before the recorder attaches.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 ((float) c.start));
        SegToggle toggle (parameter, c.labels);
        uitest::runPendingMessages();

        const uitest::HostRecorder host (processor);
        clickCell (toggle, c.clicked);

        // The values are normalised: index 2 of three choices is 1.000, and index 2 of four is
        // 2/3, or 0.667. A click on the lit cell records nothing.
        EXPECT_EQ (host.summary(), c.heard);
        EXPECT_EQ (parameter.getIndex(), c.clicked);
        EXPECT_EQ (litCells (toggle), juce::Array<int> ({ c.clicked }));
    }
}

TEST (SegToggle, AHostChangeRelightsTheCellAtTheDisplayClocksNextTick)
{
    auto parameter = makeChoice (4, 0);
    SegToggle toggle (*parameter, shapes);

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f));
    // The change is only posted, so cell 0 stays lit until the tick.
    EXPECT_EQ (litCells (toggle), juce::Array<int> ({ 0 })); // not synchronously
    uitest::runDisplayTick();
    EXPECT_EQ (litCells (toggle), juce::Array<int> ({ 3 }));

    // An index without a cell leaves every cell dark.
    SegToggle twoCells (*parameter, { "sine", "tri" });
    EXPECT_EQ (litCells (twoCells), juce::Array<int>());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.0f));
    uitest::runDisplayTick();
    EXPECT_EQ (litCells (twoCells), juce::Array<int> ({ 1 }));
}

TEST (SegToggle, AutomationFromAnotherThreadLightsTheLastChoiceAtTheNextTick)
{
    auto parameter = makeChoice (4, 0);
    SegToggle toggle (*parameter, shapes);

    std::thread automation ([&]
    {
        for (int i = 0; i < 1000; ++i)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (i % 4)));

        // The loop ends on 999 % 4 = 3; this last write makes 2 the value the tick must show.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
    });
    automation.join();

    EXPECT_EQ (litCells (toggle), juce::Array<int> ({ 0 }));
    uitest::runDisplayTick();
    EXPECT_EQ (litCells (toggle), juce::Array<int> ({ 2 }));
}

TEST (SegToggle, ARefreshPostedBeforeTheToggleWentDoesNothing)
{
    auto parameter = makeChoice (4, 0);
    auto toggle = std::make_unique<SegToggle> (*parameter, shapes);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (2.0f));
    toggle.reset();
    uitest::runDisplayTick(); // runs against nothing (the sanitizers watch)

    // And the parameter no longer reaches it (a call into it would fail under the sanitizers).
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f));
    uitest::runDisplayTick();
}

TEST (SegToggle, RadioGroupsAreDistinctSoTwoTogglesNeverSwitchEachOther)
{
    auto shape = makeChoice (4, 1);
    auto sync = makeChoice (2, 0);
    juce::Component card;
    SegToggle first (*shape, shapes);
    SegToggle second (*sync, { "free", "sync" });
    card.addAndMakeVisible (first);
    card.addAndMakeVisible (second);

    // Each new toggle takes the next radio group id above 1000, so the cells of two toggles never
    // share a group.
    EXPECT_GT (first.getRadioGroupId(), 1000);
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);

    // Clicking one toggle's cell leaves the other toggle's lit cell as it was.
    clickCell (first, 3);
    EXPECT_EQ (litCells (first), juce::Array<int> ({ 3 }));
    EXPECT_EQ (litCells (second), juce::Array<int> ({ 0 }));

    clickCell (second, 1);
    EXPECT_EQ (litCells (first), juce::Array<int> ({ 3 }));
    EXPECT_EQ (litCells (second), juce::Array<int> ({ 1 }));
    EXPECT_EQ (shape->getIndex(), 3);
    EXPECT_EQ (sync->getIndex(), 1);
}
