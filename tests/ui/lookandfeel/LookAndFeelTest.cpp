/*
 * Tests the program's LookAndFeel against the font roles and the palette. It checks which role
 * font each getter returns, which palette colour button text takes in each state, how a disabled
 * toggled button and a combo box paint, and which face a font without a typeface resolves to.
 * Fonts are matched to roles by face and kerning factor, with heights checked separately. Colours
 * are checked by painting into images and then counting or sampling pixels near a palette colour.
 * Tests that put the look-and-feel on a component take it off again at the end.
 */
#include "ui/lookandfeel/LookAndFeel.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace palette = quarvex::ui::palette;
using quarvex::ui::FontRole;
using quarvex::ui::embeddedTypeface;
using quarvex::ui::fontSpecForRole;
using quarvex::ui::makeFont;

namespace
{
// Which role a font was made from: the face and the kerning factor tell them apart.
bool isRoleFont (const juce::Font& font, FontRole role)
{
    // Height is left out because getTextButtonFont returns Label fonts at 8, 10 or 11 px, and Body
    // and Caption differ only in height.
    const auto reference = makeFont (role);
    return font.getTypefacePtr() == reference.getTypefacePtr()
        && font.getExtraKerningFactor() == reference.getExtraKerningFactor();
}

// The default tolerance of 2 is tight, so a pixel counts only if it is close to this exact palette
// colour.
int countColour (const juce::Image& image, juce::Colour colour, int tolerance = 2)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (uitest::coloursClose (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}
} // namespace

// Text of two characters or fewer, or of up to five capitals (counted as characters, so "ÄÖÜ" is
// three), gets Label at 10. For "Save preset", heights 25 and 28 get Body at 14; below that comes
// Label, at 10 for 24, 20 and 18, at 11 for 19, and at 8 for 12 and 4.
TEST (LookAndFeelTest, TextButtonFontFollowsTextAndHeight)
{
    quarvex::ui::LookAndFeel laf;

    struct Case { const char* text; int height; FontRole role; float fontHeight; };
    const Case cases[] {
        { "", 30, FontRole::Label, 10.0f },
        { "Reset", 30, FontRole::Body, 14.0f },
        { "RESET", 30, FontRole::Label, 10.0f },
        { "RESETS", 30, FontRole::Body, 14.0f },        // six capitals are words, not a tag
        { "LOAD", 28, FontRole::Label, 10.0f },
        { "OK", 28, FontRole::Label, 10.0f },
        { "ok", 28, FontRole::Label, 10.0f },           // two characters or fewer
        { "A/B", 28, FontRole::Label, 10.0f },
        { "\xc3\x84\xc3\x96\xc3\x9c", 30, FontRole::Label, 10.0f }, // three capitals, six bytes in UTF-8
        { "Save preset", 24, FontRole::Label, 10.0f },
        { "Save preset", 25, FontRole::Body, 14.0f },
        { "Save preset", 28, FontRole::Body, 14.0f },
        { "Save preset", 20, FontRole::Label, 10.0f },
        { "Save preset", 19, FontRole::Label, 11.0f },
        { "Save preset", 18, FontRole::Label, 10.0f },
        { "Save preset", 12, FontRole::Label, 8.0f },
        { "Save preset", 4, FontRole::Label, 8.0f },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        SCOPED_TRACE (text + " at " + juce::String (c.height) + " px");
        juce::TextButton button (text);
        const auto font = laf.getTextButtonFont (button, c.height);

        EXPECT_TRUE (isRoleFont (font, c.role));
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight);
    }
}

TEST (LookAndFeelTest, ButtonTextColourFollowsState)
{
    quarvex::ui::LookAndFeel laf;

    struct Case { const char* name; bool toggled, enabled, highlighted, down; juce::Colour expected; };
    const Case cases[] {
        { "normal", false, true, false, false, palette::textSecondary },
        { "pressed, not over", false, true, false, true, palette::textSecondary },
        { "highlighted", false, true, true, false, palette::textPrimary },
        { "toggled", true, true, false, false, palette::textPrimary },
        { "disabled", false, false, false, false, palette::textDisabled },
        { "disabled, highlighted", false, false, true, false, palette::textDisabled },
        { "disabled, toggled", true, false, false, false, palette::textDisabled },
    };
    // Each case checks all three text colours: the expected one must cover more than 10 pixels and
    // the other two none, so stray text in a wrong colour also fails.
    const juce::Colour all[] { palette::textPrimary, palette::textSecondary, palette::textDisabled };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button ("HH");
        button.setBounds (0, 0, 60, 28);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        const auto image = uitest::paintToImage (60, 28, [&] (juce::Graphics& g)
        {
            laf.drawButtonText (g, button, c.highlighted, c.down);
        }, 3.0f, juce::Colours::black);

        for (auto colour : all)
        {
            if (colour == c.expected)
                EXPECT_GT (countColour (image, colour), 10) << "text in " << colour.toDisplayString (false);
            else
                EXPECT_EQ (countColour (image, colour), 0) << "no text in " << colour.toDisplayString (false);
        }
    }
}

TEST (LookAndFeelTest, DisabledToggledButtonPaintsShadedChipAndDisabledText)
{
    quarvex::ui::LookAndFeel laf;
    juce::Component parent;
    juce::TextButton button ("ON");
    parent.setLookAndFeel (&laf);
    parent.setBounds (0, 0, 60, 28);
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 60, 28);
    button.setClickingTogglesState (true);
    button.setToggleState (true, juce::dontSendNotification);
    // JUCE's isEnabled also looks at parents, so the button counts as disabled without its own
    // flag being cleared.
    parent.setEnabled (false); // disabled through its parent

    const auto image = uitest::paintComponent (parent, 3.0f);
    EXPECT_GT (countColour (image, palette::textDisabled), 10);
    EXPECT_EQ (countColour (image, palette::textPrimary), 0);
    // The toggled top bar under the disabled shade, at row 1 of the button (3x scale: y 3..5).
    const auto bar = image.getPixelAt (90, 4);
    // The expected colour is accentDim moved 40 % of the way toward black.
    const auto shadedBar = palette::accentDim.interpolatedWith (juce::Colours::black, 0.4f);
    EXPECT_TRUE (uitest::coloursClose (bar, shadedBar, 3)) << bar.toDisplayString (true);

    parent.setLookAndFeel (nullptr);
}

// Each getter runs once, while the cases array is built, and its result is compared afterwards.
TEST (LookAndFeelTest, FontGettersUseTheirRoles)
{
    quarvex::ui::LookAndFeel laf;
    juce::Slider slider;
    juce::ComboBox box;

    // The role's face, kerning and height: Body and Caption share a face and a kerning and
    // differ only in height.
    struct Case { const char* getter; juce::Font font; FontRole role; };
    const Case cases[] {
        { "slider pop-up", laf.getSliderPopupFont (slider), FontRole::Value },
        { "combo box", laf.getComboBoxFont (box), FontRole::Value },
        { "alert window title", laf.getAlertWindowTitleFont(), FontRole::DialogTitle },
        { "alert window message", laf.getAlertWindowMessageFont(), FontRole::Body },
        { "alert window", laf.getAlertWindowFont(), FontRole::Body },
        { "pop-up menu", laf.getPopupMenuFont(), FontRole::Body },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.getter);
        EXPECT_TRUE (isRoleFont (c.font, c.role));
        EXPECT_EQ (c.font.getHeight(), makeFont (c.role).getHeight());
    }

    EXPECT_EQ (laf.getAlertWindowTitleFont().getHeight(), 20.0f);

    // A label that carries its own font keeps it: getLabelFont returns that 17 px bold font and
    // not a role font.
    juce::Label label;
    const juce::Font own (embeddedTypeface (quarvex::ui::EmbeddedTypeface::Bold));
    label.setFont (own.withHeight (17.0f));
    EXPECT_EQ (laf.getLabelFont (label), label.getFont());
}

TEST (LookAndFeelTest, ComboBoxTextSitsLeftOfTheChevron)
{
    quarvex::ui::LookAndFeel laf;
    juce::ComboBox box;
    box.setLookAndFeel (&laf);
    box.addItem ("LADDER", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 120, 28);

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // 8 + 90 = 98, which leaves 22 px of the 120 px box to the right of the text for the chevron;
    // there is 1 px above and below the text.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 1, 90, 26));
    EXPECT_TRUE (isRoleFont (label->getFont(), FontRole::Value));
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));

    // The chevron: the tip of the V at (w - 14, h/2 + 2), in the secondary text colour; the
    // centre of the V's opening stays background.
    auto image = uitest::paintComponent (box, 2.0f);
    // The image is painted at 2x, so logical (106, 16) becomes (212, 32); the sample is taken one
    // device row up, on the stroke itself.
    const auto tip = image.getPixelAt (2 * (120 - 14), 2 * (14 + 2) - 1);
    EXPECT_TRUE (uitest::coloursClose (tip, palette::textSecondary, 40)) << tip.toDisplayString (true);
    // The centre of the V's opening, 2 px above the middle line, must stay the fill colour.
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (2 * (120 - 14), 2 * (14 - 2)), palette::controlFill, 6));

    box.setEnabled (false);
    image = uitest::paintComponent (box, 2.0f);
    const auto disabledTip = image.getPixelAt (2 * (120 - 14), 2 * (14 + 2) - 1);
    EXPECT_TRUE (uitest::coloursClose (disabledTip, palette::textDisabled, 40))
        << disabledTip.toDisplayString (true);
    // The disabled tip must be near textDisabled and must not also pass as textSecondary, so the
    // 40 tolerance cannot blur the two colours together.
    EXPECT_FALSE (uitest::coloursClose (disabledTip, palette::textSecondary, 40));

    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeelTest, FontsWithoutATypefaceUseTheEmbeddedRegularFace)
{
    quarvex::ui::LookAndFeel laf;
    const auto regular = embeddedTypeface (quarvex::ui::EmbeddedTypeface::Regular);
    ASSERT_NE (regular, nullptr);

    // A label's default font names no typeface; JUCE resolves it through the default look-and-feel.
    juce::Label label;
    // The label and the bare Font both resolve through JUCE's default look-and-feel, not through
    // laf; only the last check asks laf itself.
    EXPECT_EQ (label.getFont().getTypefacePtr(), regular);
    EXPECT_EQ (juce::Font (11.0f).getTypefacePtr(), regular);
    EXPECT_EQ (laf.getTypefaceForFont (juce::Font (11.0f)), regular);
}
