/*
 * Tests the sub strip. The knob's menu has four submenus, for mode, wave, DCW and routing, and
 * each item sets its parameter in one gesture. The DCW text is shown in whole per cent. The sine
 * glyph's place is checked across card sizes. The caption and the knob's tooltip follow subMode
 * and subWave written on another thread once a display tick runs, while the glyph stays. glyphBox
 * hides the card's children and bounds the accent-coloured pixels; sameIn compares two paintings
 * over one area.
 */
#include "CardTestSupport.h"
#include "support/RepaintCounter.h"

#include <thread>

using namespace cardtest;

namespace
{
struct SubStripTest : CardTest
{
    SubStripTest() { strip.setBounds (0, 0, 173, 276); }

    SubStrip strip { processor.parameters };
};

bool isAccent (juce::Colour c)
{
    // Counts a pixel as accent when green is above 120, red above 90 and blue below 60.
    return c.getGreen() > 120 && c.getRed() > 90 && c.getBlue() < 60;
}

// The box around the accent-coloured pixels of the card's own painting (the glyph).
juce::Rectangle<int> glyphBox (juce::Component& card)
{
    // Every child is hidden so that only the card's own painting is measured. The children stay
    // hidden after the call returns.
    for (auto* child : card.getChildren())
        child->setVisible (false);

    const auto image = uitest::paintComponent (card);
    juce::Rectangle<int> box;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isAccent (image.getPixelAt (x, y)))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });

    // Empty when no pixel passes isAccent.
    return box;
}
bool sameIn (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    // Returns false at the first differing pixel. Equal paintings of the area give true.
    return true;
}
} // namespace

TEST_F (SubStripTest, MenuEndsWithTheFourSubmenusInOrderAndHasNoModulationOrLearnItems)
{
    setFromHost ("subDcwDepth", 0.5f);
    // Routing index 1 is "post filter", so that item shows as ticked.
    matrix::setChoiceIndex (processor.parameters, "subRouting", 1);
    const auto items = describe (strip.getKnob().buildContextMenu());

    juce::StringArray parents;
    // Submenu items begin with spaces, so only top-level entries and submenu titles are kept.
    for (const auto& item : items)
        if (! item.startsWith (" "))
            parents.add (item);

    EXPECT_EQ (parents.joinIntoString ("|"),
               joined ({ "Reset to default", "Copy value", "Paste value", "Enter value...", "-",
                                    ">Sub mode" + middleDot + "sine", ">Sub wave" + middleDot + "saw",
                                    ">Sub DCW" + middleDot + "50%", ">Sub routing" + middleDot + "post filter" }));
    EXPECT_TRUE (items.contains ("  pd"));
    EXPECT_TRUE (items.contains ("  pwm"));
    EXPECT_TRUE (items.contains ("  post filter (ticked)"));

    struct Choice { const char* submenu; const char* item; const char* id; int index; };
    // Each choice picks a value other than the current one: pwm is subWave index 8 and "pre drive"
    // is subRouting index 0.
    for (const auto& c : { Choice { "Sub mode", "pd", "subMode", 1 }, Choice { "Sub wave", "pwm", "subWave", 8 },
                           Choice { "Sub routing", "pre drive", "subRouting", 0 } })
    {
        uitest::GestureRecorder gestures (processor);
        ASSERT_TRUE (chooseSubmenuItem (strip.getKnob().buildContextMenu(), c.submenu, c.item)) << c.submenu;
        EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, c.id), c.index) << c.submenu;
        expectOneGesture (gestures, c.id);
    }
}

TEST_F (SubStripTest, SubDcwSubmenuShowsWholePerCent)
{
    struct Case { float depth; const char* text; };
    for (const auto& c : { Case { 0.5f, "50%" }, Case { 0.0f, "0%" }, Case { 0.125f, "12%" }, Case { 1.0f, "100%" } })
    {
        setFromHost ("subDcwDepth", c.depth);
        EXPECT_TRUE (describe (strip.getKnob().buildContextMenu()).contains (">Sub DCW" + middleDot + c.text)) << c.depth;
    }
}

TEST_F (SubStripTest, GlyphIsOneSinePeriodCentredOnTheCardBelowTheTitle)
{
    struct Case { int width, height, left, right, centreY; };
    // The glyph is 56 px wide in each case and centred on the width: 148 gives 46..102, 173 gives
    // 58..114 and 120 gives 32..88. Its centre stays at y 56 even at height 150.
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

// The caption and the LEVEL tooltip say what the sub plays: a sine, or in pd mode its own wave
// at its own DCW depth (pwm as the plain square the sub makes of it). They follow the mode and
// the wave from the host's thread at the display clock's next tick; the glyph stays.
TEST_F (SubStripTest, CaptionAndTooltipSayWhatTheSubPlaysAndFollowTheModeAndWave)
{
    // Shared by each tooltip. Fixed-sine texts end with a full stop after it, and pd texts
    // continue with a colon.
    const juce::String below = " sub oscillator one octave below the played note";
    struct Case { int mode, wave; const char* caption; juce::String tooltip; };
    // In mode 0 the wave is ignored: waves 0, 5 and 8 all give the fixed-sine caption. In mode 1,
    // wave 8 (pwm) gets its own tooltip.
    const Case cases[] {
        { 0, 0, "Fixed sine  -1 oct", "Fixed sine" + below + "." },
        { 0, 5, "Fixed sine  -1 oct", "Fixed sine" + below + "." },
        { 1, 0, "PD saw  -1 oct", "Phase-distortion" + below + ": the saw wave at its own DCW depth (no envelope)." },
        { 1, 4, "PD halfsine  -1 oct", "Phase-distortion" + below + ": the halfsine wave at its own DCW depth (no envelope)." },
        { 1, 8, "PD pwm  -1 oct", "Phase-distortion" + below + ": pwm plays as a plain square here (no pulse width; the DCW has no effect)." },
        { 0, 8, "Fixed sine  -1 oct", "Fixed sine" + below + "." },
    };

    strip.setVisible (true);
    // The knob is hidden so the caption and glyph areas hold only the card's painting. Its tooltip
    // can still be read.
    strip.getKnob().setVisible (false);
    const auto captionArea = juce::Rectangle<int> (12, 28, 149, 16);
    const auto glyphArea = juce::Rectangle<int> (0, 47, 173, 20);
    const auto first = uitest::paintComponent (strip);
    // This first painting is also the reference for the glyph area in every case.
    EXPECT_GT (uitest::countInk (first, captionArea, quarvex::ui::palette::panel), 20) << "the caption is drawn";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + ", " + juce::String (c.wave));
        const auto before = uitest::paintComponent (strip);
        // The caption before the change decides whether a repaint and a changed painting are
        // expected.
        const auto previousCaption = strip.getCaption();

        {
            // Only what changes is set, so that each parameter is seen to be followed.
            RepaintCounter repaints (strip);
            std::thread host ([&]
            {
                // The host thread writes only the parameters whose index differs, so a case
                // changing just one of them checks that it alone is followed.
                for (const auto& [id, index] : { std::pair<const char*, int> { "subMode", c.mode }, { "subWave", c.wave } })
                    if (matrix::getChoiceIndex (processor.parameters, id) != index)
                        matrix::setChoiceIndex (processor.parameters, id, index);
            });
            host.join();
            uitest::runDisplayTick();
            // A repaint over the caption is expected exactly when its text changes. Case (0, 5)
            // keeps "Fixed sine  -1 oct", so it must not repaint there.
            EXPECT_EQ (repaints.covered (captionArea.getCentre()), previousCaption != c.caption) << "a changed caption is repainted";
        }

        EXPECT_EQ (strip.getCaption(), c.caption);
        EXPECT_EQ (strip.getKnob().getTooltip(), c.tooltip);

        const auto after = uitest::paintComponent (strip);
        // The caption's pixels change if and only if its text did.
        EXPECT_EQ (sameIn (before, after, captionArea), previousCaption == c.caption) << "the caption is repainted with its text";
        EXPECT_TRUE (sameIn (first, after, glyphArea)) << "the glyph stays";
    }
}
