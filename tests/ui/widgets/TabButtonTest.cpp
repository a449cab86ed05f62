/*
 * Checks TabButton, a text button that toggles on click: its construction defaults, how its text
 * colour follows hover, toggle and enabled state, and that its text is upper-cased and centred. It
 * also checks that text too long for the button is cut with an ellipsis. Painting goes through
 * paintTab, which calls paintButton directly into an offscreen image, so pixels can be read
 * without a window. Colour checks treat the brightest pixel as the text colour.
 */
#include "ui/widgets/TabButton.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using quarvex::ui::widgets::TabButton;

namespace
{
// Renders the button's own paintButton into an image of the button's current size, with the hover
// and pressed flags given by the caller rather than taken from the mouse.
juce::Image paintTab (TabButton& tab, bool highlighted, bool down)
{
    return uitest::paintToImage (tab.getWidth(), tab.getHeight(),
                                 [&] (juce::Graphics& g) { tab.paintButton (g, highlighted, down); });
}

TEST (TabButton, ConstructionSetsTheBehaviour)
{
    TabButton tab ("legato");
    EXPECT_EQ (tab.getName(), "legato");
    EXPECT_EQ (tab.getButtonText(), "legato");
    EXPECT_EQ (tab.getTitle(), "legato");
    // 96 by 56 is the size the constructor gives when none is set.
    EXPECT_EQ (tab.getWidth(), 96);
    EXPECT_EQ (tab.getHeight(), 56);
    // Clicking toggles and no radio group is set, so a second click turns the tab off again.
    EXPECT_TRUE (tab.getClickingTogglesState());
    EXPECT_EQ (tab.getRadioGroupId(), 0);
    EXPECT_TRUE (tab.getWantsKeyboardFocus());
    EXPECT_TRUE (tab.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_FALSE (tab.getToggleState());

    tab.triggerClick();
    // triggerClick posts its click as a message, so the toggle state changes only after the queue
    // runs.
    uitest::runPendingMessages();
    EXPECT_TRUE (tab.getToggleState());
    tab.triggerClick();
    uitest::runPendingMessages();
    EXPECT_FALSE (tab.getToggleState());
}

// Text colour by state.
TEST (TabButton, TextColourFollowsTheState)
{
    // Disabled beats both hover and toggle, and a disabled parent counts the same as a disabled
    // tab; otherwise hover or on gives textPrimary and the idle state textSecondary.
    struct Case { const char* name; bool highlighted, on, enabled, parentEnabled; juce::Colour expected; };
    const Case cases[] {
        { "normal", false, false, true, true, palette::textSecondary },
        { "hover", true, false, true, true, palette::textPrimary },
        { "on", false, true, true, true, palette::textPrimary },
        { "disabled", false, false, false, true, palette::textDisabled },
        { "disabled and on", false, true, false, true, palette::textDisabled },
        { "disabled, hover and on", true, true, false, true, palette::textDisabled },
        { "parent disabled, on", false, true, true, false, palette::textDisabled },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh parent and tab for each case, so no state carries over; the tab must be a child
        // for the parent's enabled flag to reach it.
        juce::Component parent;
        TabButton tab ("LEGATO");
        parent.addAndMakeVisible (tab);
        tab.setToggleState (c.on, juce::dontSendNotification);
        tab.setEnabled (c.enabled);
        parent.setEnabled (c.parentEnabled);

        // The brightest pixel stands for the text colour, matched within a small tolerance to
        // allow for antialiasing.
        const auto brightest = uitest::brightestPixel (paintTab (tab, c.highlighted, false));
        EXPECT_TRUE (uitest::coloursClose (brightest, c.expected, 3)) << brightest.toDisplayString (true);
    }
}

TEST (TabButton, TextIsUpperCaseAndCentred)
{
    // The same word in two cases: if the tab upper-cases its text, both paint identically, pixel
    // for pixel.
    TabButton lower ("legato"), upper ("LEGATO");
    const auto a = paintTab (lower, false, false);
    const auto b = paintTab (upper, false, false);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;

    // Text ink is balanced about the centre.
    const auto text = juce::Rectangle<int> (4, 4, 88, 48);
    // The 88 by 48 area inside a 4 px margin is split at 44 into two halves, and ink is counted as
    // pixels differing from controlFill by more than 60.
    const int left = uitest::countInk (b, text.withWidth (44), palette::controlFill, 60);
    const int right = uitest::countInk (b, text.withTrimmedLeft (44), palette::controlFill, 60);
    EXPECT_GT (left, 0);
    // The halves may differ by a quarter of their total; for example, 40 and 50 ink pixels pass,
    // since 90 / 4 allows a gap of 22.
    EXPECT_NEAR (left, right, (left + right) / 4);
}

TEST (TabButton, LongTextIsShortenedWithAnEllipsis)
{
    const juce::String text ("A VERY LONG TAB TEXT INDEED");
    TabButton tab (text);
    // 60 by 24 is narrower than the heading-font width of the text, which the assertion below
    // ensures, so the text cannot fit whole.
    tab.setSize (60, 24);
    ASSERT_GT (makeFont (FontRole::Heading).getStringWidthFloat (text), 60.0f);

    const auto drawn = paintTab (tab, false, false);
    // Paints by hand what the tab should look like: the chip background in its normal state, then
    // the text in textSecondary and the heading font, centred, with or without JUCE's ellipsis
    // cut.
    const auto reference = [&] (bool ellipsis)
    {
        return uitest::paintToImage (60, 24, [&] (juce::Graphics& g)
        {
            paintChipBackground (g, { 0.0f, 0.0f, 60.0f, 24.0f }, false, false, false, false, true);
            g.setColour (palette::textSecondary);
            g.setFont (makeFont (FontRole::Heading));
            g.drawText (text, 0, 0, 60, 24, juce::Justification::centred, ellipsis);
        });
    };

    // True only if every pixel of the tab's painting equals the reference.
    const auto sameAs = [&] (const juce::Image& other)
    {
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                if (drawn.getPixelAt (x, y) != other.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Matching the ellipsis version and not the plain one shows the text is shortened with an
    // ellipsis, not merely clipped.
    EXPECT_TRUE (sameAs (reference (true)));
    EXPECT_FALSE (sameAs (reference (false)));
}
} // namespace
