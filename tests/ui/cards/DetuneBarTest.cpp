/*
 * Tests the detune bar card: the whole-cent text on its knob, its context menu's detune-mode and
 * Hz-detune submenus, the two-decimal Hz text, and where the painted centre line falls. The
 * fixture builds one bar on the processor's parameters. lineColumns paints a card and reports
 * which columns of one row differ from the panel colour.
 */
#include "CardTestSupport.h"

using namespace cardtest;

namespace
{
struct DetuneBarTest : CardTest
{
    // The menu tests use this 65 x 276 size as it is. The centre-line test resizes the same bar
    // for each of its cases.
    DetuneBarTest() { bar.setBounds (0, 0, 65, 276); }

    DetuneBar bar { processor.parameters };
};

// The columns of row `y` that the centre line inks, as "first..last" (empty when none).
juce::String lineColumns (juce::Component& card, int y)
{
    // A fresh painting on each call, so a resize or a hidden child just before the call is what
    // gets measured.
    const auto image = uitest::paintComponent (card);
    // The reference colour is taken from x 4 of the same row, so any background shading down the
    // card does not count as ink. The match tolerance is 4.
    const auto panel = image.getPixelAt (4, y);
    int first = -1, last = -1;

    // Inside the card's outline.
    for (int x = 2; x < image.getWidth() - 2; ++x)
        if (! uitest::coloursClose (image.getPixelAt (x, y), panel, 4))
        {
            // Only the first inked column is kept, and the last is overwritten each time, so gaps
            // between inked columns are not reported.
            first = first < 0 ? x : first;
            last = x;
        }

    // At 65 x 276, row 28 gives "31..33". A row with no ink gives the empty string.
    return first < 0 ? juce::String() : juce::String (first) + ".." + juce::String (last);
}
} // namespace

TEST_F (DetuneBarTest, KnobShowsWholeCentsWithAPlusForPositiveValues)
{
    struct Case { float cents; juce::String text; };
    // Halves go to the even whole number: 0.5 shows "0 ct", while 1.5 and 2.5 both show "+2 ct". A
    // zero result carries no sign even from -0.4.
    for (const auto& c : { Case { 1.5f, "+2 ct" }, Case { -1.5f, "-2 ct" }, Case { 2.5f, "+2 ct" },
                           Case { 0.5f, "0 ct" }, Case { -0.4f, "0 ct" }, Case { 47.0f, "+47 ct" }, Case { -100.0f, "-100 ct" } })
    {
        // A new card for each case is built before the host sets the value, so the knob has to
        // follow a later change.
        DetuneBar card (processor.parameters);
        setFromHost ("osc2Detune", c.cents);
        EXPECT_TRUE (showsValueText (card.getKnob(), c.text)) << c.cents << " should show " << c.text;
    }
}

TEST_F (DetuneBarTest, MenuEndsWithDetuneModeAndHzDetuneAndHasNoModulationOrLearnItems)
{
    // 1.5 Hz makes the Hz submenu's title read "1.50 Hz", which the expected list checks.
    setFromHost ("osc2DetuneHz", 1.5f);
    const auto items = describe (bar.getKnob().buildContextMenu());

    // In describe's form, ">" opens a submenu, two leading spaces mark its items, and "(ticked)"
    // marks the current choice.
    EXPECT_EQ (items.joinIntoString ("|"),
               joined ({ "Reset to default", "Copy value", "Paste value", "Enter value...", "-",
                                    ">Detune mode" + middleDot + "cents", "  cents (ticked)", "  hz",
                                    ">Hz detune" + middleDot + "1.50 Hz", juce::String::fromUTF8 ("  Type value\xe2\x80\xa6"), "  Reset to default" }));

    // The recorder exists before the choice, so the single gesture on detuneMode is caught. Index
    // 1 is "hz", the second item.
    uitest::GestureRecorder gestures (processor);
    ASSERT_TRUE (chooseSubmenuItem (bar.getKnob().buildContextMenu(), "Detune mode", "hz"));
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "detuneMode"), 1);
    expectOneGesture (gestures, "detuneMode");

    // Cleared so that only the reset's gesture on osc2DetuneHz is counted.
    gestures.clear();
    ASSERT_TRUE (chooseSubmenuItem (bar.getKnob().buildContextMenu(), "Hz detune", "Reset to default"));
    EXPECT_FLOAT_EQ (plain ("osc2DetuneHz"), 0.0f);
    expectOneGesture (gestures, "osc2DetuneHz");
}

TEST_F (DetuneBarTest, HzDetuneSubmenuShowsTwoDecimalsInHertz)
{
    struct Case { float hz; juce::String text; };
    for (const auto& c : { Case { 1.5f, "1.50 Hz" }, Case { 0.0f, "0.00 Hz" }, Case { -20.0f, "-20.00 Hz" },
                           Case { 0.125f, "0.12 Hz" }, Case { -0.001f, "0.00 Hz" } })
    {
        // The fixture's bar is reused and the menu is rebuilt each time. 0.125 shows "0.12", and
        // -0.001 shows "0.00 Hz" with no minus sign.
        setFromHost ("osc2DetuneHz", c.hz);
        EXPECT_TRUE (describe (bar.getKnob().buildContextMenu()).contains (">Hz detune" + middleDot + c.text)) << c.hz;
    }
}

TEST_F (DetuneBarTest, CentreLineRunsDownTheMiddleBelowTheHeader)
{
    struct Case { int width, height; const char* columns; };
    // A width of 56 gives a two-column line and 57 gives three. 65 moves it to columns 31..33. At
    // 64 wide, a height of 57 still draws row 28, but 56 draws nothing.
    for (const auto& c : { Case { 56, 276, "27..28" }, Case { 57, 276, "27..29" }, Case { 65, 276, "31..33" },
                           Case { 64, 57, "31..32" }, Case { 64, 56, "" } })
    {
        bar.setSize (c.width, c.height);
        bar.getKnob().setVisible (false); // the line runs behind the knob
        // Row 28 is the line's first row, and row 27 just above it must stay blank.
        EXPECT_EQ (lineColumns (bar, 28), c.columns) << c.width << " x " << c.height;
        EXPECT_EQ (lineColumns (bar, 27), "") << "nothing above the line's top, " << c.width << " x " << c.height;
    }
}
