/*
 * Tests the noise strip. Its three-cell colour toggle sets noiseColour in one gesture and follows
 * presets. Its knob's menu ends with a noise-routing submenu in whole per cent. The toggle and
 * knob bounds are checked as the card's height shrinks. The fixture holds one strip at 196 x 276
 * that every case reuses.
 */
#include "CardTestSupport.h"

using namespace cardtest;

namespace
{
struct NoiseStripTest : CardTest
{
    NoiseStripTest() { strip.setBounds (0, 0, 196, 276); }

    SegToggle& toggle()
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_NE (strip.getColourToggle(), nullptr);
        return *strip.getColourToggle();
    }

    // The indices of the lit cells. A correct toggle gives exactly one, and the result is empty
    // when none is lit.
    juce::Array<int> litCells()
    {
        juce::Array<int> lit;
        for (int i = 0; i < toggle().getNumCells(); ++i)
            if (toggle().getCell (i).getToggleState())
                lit.add (i);
        return lit;
    }

    NoiseStrip strip { processor.parameters };
};
} // namespace

TEST_F (NoiseStripTest, ColourCellsSetTheColourInOneGestureAndFollowPresets)
{
    ASSERT_EQ (toggle().getNumCells(), 3);
    EXPECT_EQ (toggle().getCell (0).getButtonText(), "WHITE");
    EXPECT_EQ (toggle().getCell (1).getButtonText(), "PINK");
    EXPECT_EQ (toggle().getCell (2).getButtonText(), "BROWN");
    EXPECT_EQ (litCells(), juce::Array<int> { 0 });

    uitest::GestureRecorder gestures (processor);
    toggle().getCell (1).triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "noiseColour"), 1);
    // Cell 1 of three is sent as the normalised 0.500.
    EXPECT_EQ (gestures.summary(), "noiseColour:begin noiseColour:0.500 noiseColour:end");
    EXPECT_EQ (litCells(), juce::Array<int> { 1 });

    // A preset's plain value 2 lights only the last cell, BROWN.
    applyPresetWith ("noiseColour", 2.0f);
    EXPECT_EQ (litCells(), juce::Array<int> { 2 });
}

TEST_F (NoiseStripTest, MenuEndsWithNoiseRoutingInPerCentAndHasNoModulationOrLearnItems)
{
    struct Case { float routing; const char* text; };
    // Whole per cent: 0.125 shows "12%" and 0.375 shows "38%". Both halves go to the even number.
    for (const auto& c : { Case { 0.25f, "25%" }, Case { 1.0f, "100%" }, Case { 0.125f, "12%" }, Case { 0.375f, "38%" } })
    {
        setFromHost ("noiseRouting", c.routing);
        const auto items = describe (strip.getKnob().buildContextMenu());
        EXPECT_EQ (items.joinIntoString ("|"),
                   joined ({ "Reset to default", "Copy value", "Paste value", "Enter value...", "-",
                                        ">Noise routing" + middleDot + c.text, juce::String::fromUTF8 ("  Type value\xe2\x80\xa6"), "  Reset to default" }))
            << c.routing;
    }

    uitest::GestureRecorder gestures (processor);
    ASSERT_TRUE (chooseSubmenuItem (strip.getKnob().buildContextMenu(), "Noise routing", "Reset to default"));
    EXPECT_FLOAT_EQ (plain ("noiseRouting"), 0.0f);
    expectOneGesture (gestures, "noiseRouting");
}

TEST_F (NoiseStripTest, TheToggleStartsBelowTheTypeCaptionAndALowCardGivesItNoHeight)
{
    struct Case { int height; juce::Rectangle<int> toggle, knob; };
    // At 276 high the toggle sits at y 54, 32 high, with the knob at y 132. Lower cards keep the
    // toggle under the header with zero height. The knob keeps its 97 px height and its y goes
    // below 0, reaching -20 at height 40.
    for (const auto& c : { Case { 276, { 12, 54, 172, 32 }, { 66, 132, 64, 97 } },
                           Case { 60, { 12, 52, 172, 0 }, { 66, 48 - 48, 64, 97 } },  // inner height 36: all header
                           Case { 40, { 12, 32, 172, 0 }, { 66, 28 - 48, 64, 97 } } }) // 16
    {
        strip.setSize (196, c.height);
        EXPECT_EQ (toggle().getBounds(), c.toggle) << c.height;
        EXPECT_EQ (strip.getKnob().getBounds(), c.knob) << c.height;
    }
}
