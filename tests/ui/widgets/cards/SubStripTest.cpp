/*
 * Tests the sub oscillator's strip card: the contents of its knob's context menu and how picking
 * submenu items sets choice parameters, the position of its sine glyph across card sizes, and that
 * its painting stays the same whatever the mode and wave. The fixture builds a strip on the shared
 * card-test processor and sizes it; menu tests rebuild the menu after changing parameters so the
 * submenu titles and ticks reflect the current values.
 */
#include "CardTestSupport.h"

using namespace cardtest;

namespace
{
struct SubStripTest : CardTest
{
    // A default size; the glyph test resizes the strip for each case.
    SubStripTest() { strip.setBounds (0, 0, 173, 276); }

    SubStrip strip { processor.parameters };
};

bool isAccent (juce::Colour c)
{
    // Classifies a pixel as accent by strong green and red with little blue.
    return c.getGreen() > 120 && c.getRed() > 90 && c.getBlue() < 60;
}

// The box around the accent-coloured pixels of the card's own painting (the glyph).
juce::Rectangle<int> glyphBox (juce::Component& card)
{
    // Children such as the knob are hidden so only the card's own painting remains; they stay
    // hidden for the rest of the test.
    for (auto* child : card.getChildren())
        child->setVisible (false);

    const auto image = uitest::paintComponent (card);
    juce::Rectangle<int> box;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isAccent (image.getPixelAt (x, y)))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });

    return box;
}
} // namespace

TEST_F (SubStripTest, MenuEndsWithTheFourSubmenusInOrderAndHasNoModulationOrLearnItems)
{
    setFromHost ("subDcwDepth", 0.5f);
    matrix::setChoiceIndex (processor.parameters, "subRouting", 1);
    const auto items = describe (strip.getKnob().buildContextMenu());

    juce::StringArray parents;
    // Top-level entries are the ones not indented; describe indents submenu items, e.g. "  pd".
    for (const auto& item : items)
        if (! item.startsWith (" "))
            parents.add (item);

    EXPECT_EQ (parents.joinIntoString ("|"),
               joined ({ "Reset to default", "Copy value", "Paste value", "Enter value...", "-",
                                    ">Sub mode" + middleDot + "sine", ">Sub wave" + middleDot + "saw",
                                    ">Sub DCW" + middleDot + "50%", ">Sub routing" + middleDot + "post filter" }));
    EXPECT_TRUE (items.contains ("  pd"));
    EXPECT_TRUE (items.contains ("  pwm"));
    // Routing index 1 set above is the ticked item.
    EXPECT_TRUE (items.contains ("  post filter (ticked)"));

    struct Choice { const char* submenu; const char* item; const char* id; int index; };
    for (const auto& c : { Choice { "Sub mode", "pd", "subMode", 1 }, Choice { "Sub wave", "pwm", "subWave", 8 },
                           Choice { "Sub routing", "pre drive", "subRouting", 0 } })
    {
        // A fresh recorder for each choice, so each pick must produce exactly one gesture of its
        // own.
        uitest::GestureRecorder gestures (processor);
        ASSERT_TRUE (chooseSubmenuItem (strip.getKnob().buildContextMenu(), c.submenu, c.item)) << c.submenu;
        EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, c.id), c.index) << c.submenu;
        expectOneGesture (gestures, c.id);
    }
}

TEST_F (SubStripTest, SubDcwSubmenuShowsWholePerCent)
{
    struct Case { float depth; const char* text; };
    // A depth of 0.125 shows "12%", a whole per cent rather than 12.5.
    for (const auto& c : { Case { 0.5f, "50%" }, Case { 0.0f, "0%" }, Case { 0.125f, "12%" }, Case { 1.0f, "100%" } })
    {
        setFromHost ("subDcwDepth", c.depth);
        EXPECT_TRUE (describe (strip.getKnob().buildContextMenu()).contains (">Sub DCW" + middleDot + c.text)) << c.depth;
    }
}

TEST_F (SubStripTest, GlyphIsOneSinePeriodCentredOnTheCardBelowTheTitle)
{
    struct Case { int width, height, left, right, centreY; };
    // The glyph is 56 px wide in every case and centred on the width (148 wide gives 46 to 102,
    // around 74); its vertical centre stays at 56 whatever the height.
    for (const auto& c : { Case { 148, 276, 46, 102, 56 }, Case { 173, 276, 58, 114, 56 }, Case { 120, 150, 32, 88, 56 } })
    {
        strip.setSize (c.width, c.height);
        const auto box = glyphBox (strip);
        EXPECT_NEAR (box.getX(), c.left, 1) << c.width << " x " << c.height;
        EXPECT_NEAR (box.getRight(), c.right, 1) << c.width << " x " << c.height;
        // 6.3 px either side of the centre, plus the stroke.
        EXPECT_NEAR (box.getCentreY(), c.centreY, 1) << c.width << " x " << c.height;
        EXPECT_NEAR (box.getHeight(), 14, 2) << c.width << " x " << c.height;
    }
}

TEST_F (SubStripTest, CaptionAndGlyphStayTheSameWhateverTheModeAndWave)
{
    // Hidden so the knob cannot differ between the two paintings.
    strip.getKnob().setVisible (false);
    const auto sine = uitest::paintComponent (strip);
    // The area checked is where the caption sits; more than 20 pixels differing from the panel
    // colour shows it is drawn.
    EXPECT_GT (uitest::countInk (sine, { 12, 28, 149, 16 }, quarvex::ui::palette::panel), 20) << "the caption is drawn";

    matrix::setChoiceIndex (processor.parameters, "subMode", 1);
    matrix::setChoiceIndex (processor.parameters, "subWave", 4);
    // Delivers any queued update from the choice changes before the second painting.
    uitest::runPendingMessages();
    const auto pd = uitest::paintComponent (strip);

    for (int y = 0; y < sine.getHeight(); ++y)
        for (int x = 0; x < sine.getWidth(); ++x)
            ASSERT_EQ (pd.getPixelAt (x, y), sine.getPixelAt (x, y)) << x << ", " << y;
}
