/*
 * Checks the StarButton, AccentButton and HairBorderButton classes for their names, titles,
 * toggling, keyboard focus and pointing-hand cursor, then paints them to images and checks their
 * pixels. The star is painted in each toggle, hover and enabled state. It is then probed at its
 * centre and along a strip of pixels above it. Each text button is compared pixel by pixel with
 * the same text drawn alone, in the expected font role and colour, over the ground sampled from
 * the button's own image. paintButton sets the button state directly, so hover and press looks can
 * be tested without a mouse.
 */
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/AccentButton.h"
#include "ui/views/HairBorderButton.h"
#include "ui/views/StarButton.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using namespace quarvex::ui::views;

namespace
{
// The button as it shows in a state (hover or press), painted with its children.
juce::Image paintButton (juce::Button& button, bool highlighted, bool down)
{
    // A press wins over hover: when down is true the button is shown as buttonDown, whatever
    // highlighted says.
    button.setState (down ? juce::Button::buttonDown : highlighted ? juce::Button::buttonOver : juce::Button::buttonNormal);
    return uitest::paintComponent (button);
}
} // namespace

TEST (BrowserButtons, Identity)
{
    StarButton star;
    AccentButton load ("LOAD");
    // The label is given as UTF-8 bytes, so the expected name and title below are decoded with
    // fromUTF8 too; otherwise the strings would not compare equal.
    HairBorderButton sort (juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z"));

    // Case holds a reference, so the buttons above must outlive the loop. Of the three buttons,
    // only the star is expected to flip its toggle state when clicked.
    struct Case { juce::Button& button; const char* name; const char* title; bool toggles; };
    const Case cases[] {
        { star, "favourite", "Favourite preset", true },
        { load, "LOAD", "LOAD", false },
        { sort, "SORT \xc2\xb7 A\xe2\x86\x92Z", "SORT \xc2\xb7 A\xe2\x86\x92Z", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The star's name and title differ from each other, while each text button uses its label
        // for both.
        EXPECT_EQ (c.button.getName(), juce::String::fromUTF8 (c.name));
        EXPECT_EQ (c.button.getTitle(), juce::String::fromUTF8 (c.title));
        EXPECT_EQ (c.button.getClickingTogglesState(), c.toggles);
        EXPECT_TRUE (c.button.getWantsKeyboardFocus());
        EXPECT_TRUE (c.button.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
}

TEST (BrowserButtons, TheStarIsFilledOnlyWhenToggled)
{
    // ink is the colour the star should use in that state, and filled says whether its centre is
    // painted with it. A toggled but disabled star keeps its fill, but in textDisabled.
    struct Case { const char* name; bool toggled, highlighted, enabled; juce::Colour ink; bool filled; };
    const Case cases[] {
        { "off", false, false, true, palette::textSecondary, false },
        { "off, hover", false, true, true, palette::textPrimary, false },
        { "on", true, false, true, palette::accent, true },
        { "on, hover", true, true, true, palette::accent, true },
        { "on, disabled", true, false, false, palette::textDisabled, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StarButton star;
        // At 46 by 46 the centre pixel is (23, 23), and rows 13 to 19 of column 23 lie above it,
        // where the outline is expected to cross.
        star.setSize (46, 46);
        star.setToggleState (c.toggled, juce::dontSendNotification);
        star.setEnabled (c.enabled);
        const auto image = paintButton (star, c.highlighted, false);

        // The middle of the star is inside its outline; the top corner is on it.
        const auto middle = image.getPixelAt (23, 23);
        // With a tolerance of 6, the centre must match the ink when filled and must not match it
        // when unfilled, so a hollow star whose centre happens to show the ink also fails.
        EXPECT_EQ (uitest::coloursClose (middle, c.ink, 6), c.filled) << middle.toDisplayString (true);
        // The outline is antialiased, so a looser tolerance of 40 is used, and any one of the
        // seven pixels in the strip is enough.
        int onOutline = 0;
        for (int y = 13; y < 20; ++y)
            onOutline += uitest::coloursClose (image.getPixelAt (23, y), c.ink, 40) ? 1 : 0;
        EXPECT_GT (onOutline, 0);
    }

    // A click toggles it.
    StarButton star;
    star.triggerClick();
    // triggerClick posts its click as a message, so pending messages are run before the toggle
    // state is read.
    uitest::runPendingMessages();
    EXPECT_TRUE (star.getToggleState());
}

TEST (BrowserButtons, TextsAreDrawnInCapitalsInTheirRoles)
{
    // make builds a fresh button for each case. shown is the text expected on screen, so the
    // lower-case "load" given to AccentButton must appear as LOAD.
    struct Case { const char* name; std::function<std::unique_ptr<juce::Button>()> make; FontRole role; juce::Colour colour; const char* shown; };
    const Case cases[] {
        { "load", [] { return std::make_unique<AccentButton> ("load"); }, FontRole::Heading, palette::background, "LOAD" },
        { "sort", [] { return std::make_unique<HairBorderButton> (juce::String::fromUTF8 ("SORT \xc2\xb7 RECENT")); },
          FontRole::Label, palette::textSecondary, "SORT \xc2\xb7 RECENT" },
        { "sort A to Z", [] { return std::make_unique<HairBorderButton> (juce::String::fromUTF8 ("SORT \xc2\xb7 A\xe2\x86\x92Z")); },
          FontRole::Label, palette::textSecondary, "SORT \xc2\xb7 A\xe2\x86\x92Z" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto button = c.make();
        // 178 by 46 is the LOAD button's size in the detail panel, and it puts the centre at (89,
        // 23).
        button->setSize (178, 46);
        const auto image = paintButton (*button, false, false);

        // The same text drawn alone over the button's own ground, compared inside the outline.
        const auto ground = image.getPixelAt (89, 3);
        const auto alone = uitest::paintToImage (178, 46, [&] (juce::Graphics& g)
        {
            g.setColour (c.colour);
            g.setFont (makeFont (c.role));
            g.drawText (juce::String::fromUTF8 (c.shown), 0, 0, 178, 46, juce::Justification::centred, true);
        }, 1.0f, ground);

        // Only the inner area, x 6 to 171 and y 6 to 39, is compared, leaving out a 6-pixel margin
        // around the edge. A tolerance of 2 allows for rounding only.
        for (int y = 6; y < 40; ++y)
            for (int x = 6; x < 172; ++x)
                ASSERT_TRUE (uitest::coloursClose (image.getPixelAt (x, y), alone.getPixelAt (x, y), 2)) << x << ", " << y;
        // Two blank images would also match, so at least 40 pixels in the area must count as ink
        // against the ground.
        EXPECT_GT (uitest::countInk (image, { 6, 6, 166, 34 }, ground), 40);
    }
}
