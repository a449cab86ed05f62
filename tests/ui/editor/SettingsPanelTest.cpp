/*
 * Tests the settings panel on its own. The fixture sizes it to 360 x 532 and wires each callback
 * to append a short text to `events`, so the tests can check both what was reported and the order.
 * Clicks only report through callbacks. Which scale or tooltip button is lit is set only by
 * `setScale` and `setTooltipsOn`, never by a click. Further tests pin the texts, titles, radio
 * groups, fonts and colours, the layout at the design size and when squeezed, and a few painted
 * pixels.
 */
#include "ui/editor/SettingsPanel.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/LookAndFeel.h"
#include "ui/lookandfeel/Palette.h"
#include "EditorTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using quarvex::ui::widgets::SettingsPanel;

namespace
{
// `getInterceptsMouseClicks` fills both flags by reference. The label counts as clickable if
// either it or its children would take clicks, so `false` means clicks fall through to the panel.
bool takesClicks (const juce::Label& label)
{
    bool self = false, children = false;
    label.getInterceptsMouseClicks (self, children);
    return self || children;
}

struct SettingsPanelTest : ::testing::Test
{
    SettingsPanelTest()
    {
        panel.setSize (360, 532);
        panel.setVisible (true);

        // The scale is recorded as a rounded percentage, for example 1.25 becomes "scale 125", so
        // the recorded text does not depend on float formatting.
        panel.onScaleChange = [this] (float s) { events.add ("scale " + juce::String (juce::roundToInt (s * 100.0f))); };
        panel.onTooltipsChanged = [this] (bool on) { events.add (on ? "tooltips on" : "tooltips off"); };
        panel.onRevealUserFolder = [this] { events.add ("reveal"); };
        panel.onClose = [this] { events.add ("close"); };
    }

    // JUCE's `triggerClick` delivers the click through the message queue, so pending messages are
    // run before returning. Without that, no callback would have fired when the test checks
    // `events`.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        uitest::runPendingMessages();
    }

    // Collects the text of every toggled scale button in index order. An empty array means no
    // scale is lit.
    juce::StringArray litScaleButtons()
    {
        juce::StringArray lit;

        for (int i = 0; i < 4; ++i)
            if (panel.getScaleButton (i).getToggleState())
                lit.add (panel.getScaleButton (i).getButtonText());

        return lit;
    }

    SettingsPanel panel;
    juce::StringArray events;
};

// Each pass replaces `onScaleChange` with a lambda that writes a local, so `events` is not
// involved here. Clicking does not toggle a button, because `getClickingTogglesState` is expected
// to be false.
TEST_F (SettingsPanelTest, OffersTheFourScalesAndReportsTheClickedOneWithoutLightingIt)
{
    const char* texts[] { "75", "100", "125", "150" };
    const float scales[] { 0.75f, 1.0f, 1.25f, 1.5f };

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (texts[i]);
        auto& button = panel.getScaleButton (i);
        EXPECT_EQ (button.getButtonText(), texts[i]);
        EXPECT_EQ (button.getTitle(), juce::String (texts[i]) + "% editor scale");
        EXPECT_EQ (button.getTooltip(), juce::String (texts[i]) + "% editor scale");
        EXPECT_EQ (button.getRadioGroupId(), 7331);
        EXPECT_FALSE (button.getClickingTogglesState());
        EXPECT_TRUE (button.isVisible());

        // Starts at 0 so that a click which reports nothing fails the comparison against every
        // scale.
        float reported = 0.0f;
        panel.onScaleChange = [&] (float s) { reported = s; };
        click (button);
        EXPECT_EQ (reported, scales[i]);
        EXPECT_EQ (litScaleButtons(), juce::StringArray()); // the editor lights it, not the click
    }
}

// Only an exact match lights a button. 0.9 and 2.0 light none, and so does 1.0001, so the match is
// not to the nearest scale.
TEST_F (SettingsPanelTest, SetScaleLightsExactlyTheMatchingButton)
{
    struct Case { float scale; juce::StringArray lit; };
    const Case cases[] {
        { 1.0f, { "100" } }, { 0.75f, { "75" } }, { 1.5f, { "150" } }, { 1.25f, { "125" } },
        { 0.9f, {} }, { 2.0f, {} }, { 1.0001f, {} },
    };

    for (const auto& c : cases)
    {
        panel.setScale (c.scale);
        EXPECT_EQ (litScaleButtons(), c.lit) << c.scale;
    }

    // Lighting reports nothing.
    EXPECT_TRUE (events.isEmpty());
}

TEST_F (SettingsPanelTest, TooltipButtonsReportAndAreLitByTheEditor)
{
    auto& on = panel.getTooltipsOnButton();
    auto& off = panel.getTooltipsOffButton();
    EXPECT_EQ (on.getButtonText(), "ON");
    EXPECT_EQ (off.getButtonText(), "OFF");
    EXPECT_EQ (on.getTitle(), "Show tooltips");
    EXPECT_EQ (off.getTitle(), "Hide tooltips");
    EXPECT_EQ (on.getRadioGroupId(), 7332);
    EXPECT_EQ (off.getRadioGroupId(), 7332);

    // Both buttons share radio group 7332, so lighting ON leaves OFF unlit.
    panel.setTooltipsOn (true);
    EXPECT_TRUE (on.getToggleState());
    EXPECT_FALSE (off.getToggleState());

    // Clicking ON while on reports true again; OFF reports false and lights nothing itself.
    click (on);
    click (off);
    EXPECT_EQ (events, juce::StringArray ({ "tooltips on", "tooltips off" }));
    EXPECT_TRUE (on.getToggleState());
    EXPECT_FALSE (off.getToggleState());

    // Changes only the lighting. The event count staying at 2 shows that `setTooltipsOn` reports
    // nothing.
    panel.setTooltipsOn (false);
    EXPECT_FALSE (on.getToggleState());
    EXPECT_TRUE (off.getToggleState());
    EXPECT_EQ (events.size(), 2);
}

TEST_F (SettingsPanelTest, CloseAndFolderButtonsReport)
{
    auto& close = panel.getCloseButton();
    EXPECT_EQ (close.getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (close.getTitle(), "Close settings");
    EXPECT_EQ (close.getTooltip(), "Close settings");
    EXPECT_EQ (close.getHelpText(), "Close the settings panel.");
    EXPECT_TRUE (close.getWantsKeyboardFocus());
    EXPECT_TRUE (close.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    auto& reveal = panel.getRevealFolderButton();
    EXPECT_EQ (reveal.getButtonText(), "Reveal user folder");
    EXPECT_EQ (reveal.getTitle(), "Reveal user preset folder");
    EXPECT_EQ (reveal.getTooltip(), "Reveal user preset folder");
    EXPECT_EQ (reveal.getHelpText(), "Open the folder used for user presets.");
    EXPECT_TRUE (reveal.getWantsKeyboardFocus());

    click (reveal);
    click (close);
    EXPECT_EQ (events, juce::StringArray ({ "reveal", "close" }));

    // Without callbacks, clicks do nothing.
    SettingsPanel bare;
    click (bare.getCloseButton());
    click (bare.getRevealFolderButton());
    click (bare.getScaleButton (2));
    click (bare.getTooltipsOffButton());
    EXPECT_EQ (events.size(), 2);
}

TEST_F (SettingsPanelTest, AboutShowsTheProductAndTheLinkedJuceVersion)
{
    // The version the program is built with, written out here from JUCE's version macros.
    const auto built = juce::String ("JUCE v") + juce::String (JUCE_MAJOR_VERSION) + "."
                     + juce::String (JUCE_MINOR_VERSION) + "." + juce::String (JUCE_BUILDNUMBER);

    EXPECT_EQ (SettingsPanel::aboutText(), "Quarvex 0.2.21");
    EXPECT_EQ (panel.getVersionLabel().getText(), "Quarvex 0.2.21");
    EXPECT_EQ (panel.getLibraryLabel().getText(), built);

    // The two About labels share the caption font, the muted colour and top-left justification,
    // and both let clicks pass through.
    for (const auto* label : { &panel.getVersionLabel(), &panel.getLibraryLabel() })
    {
        EXPECT_EQ (label->getFont(), makeFont (FontRole::Caption));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), palette::textMuted);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::topLeft));
        EXPECT_FALSE (takesClicks (*label));
    }
}

TEST_F (SettingsPanelTest, HeadingsAndTitle)
{
    struct Case { const juce::Label* label; const char* text; };
    const Case cases[] {
        { &panel.getTitleLabel(), "SETTINGS" }, { &panel.getDisplayHeading(), "DISPLAY" },
        { &panel.getPresetsHeading(), "PRESETS" }, { &panel.getAboutHeading(), "ABOUT" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (c.label->getText(), c.text);
        EXPECT_EQ (c.label->getFont(), makeFont (FontRole::Label));
        EXPECT_EQ (c.label->findColour (juce::Label::textColourId), palette::textSecondary);
        EXPECT_EQ (c.label->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
        EXPECT_FALSE (takesClicks (*c.label));
    }

    // An opaque component tells JUCE it paints every pixel itself, so nothing behind it is
    // repainted.
    EXPECT_TRUE (panel.isOpaque());
}

// The numbers follow from a 16 px margin and 4 px gaps. The inner width is 360 − 32 = 328, so each
// scale button is (328 − 12) / 4 = 79 wide and each tooltip button (328 − 4) / 2 = 162 wide. Rows
// start at 80, then 80 + 28 + 8 = 116, then 116 + 28 + 16 = 160.
TEST_F (SettingsPanelTest, LayoutAtTheDesignSize)
{
    struct Case { const char* name; juce::Component* child; juce::Rectangle<int> bounds; };
    const Case cases[] {
        { "close", &panel.getCloseButton(), { 322, 18, 20, 20 } },
        { "title", const_cast<juce::Label*> (&panel.getTitleLabel()), { 16, 20, 304, 16 } },
        { "display heading", const_cast<juce::Label*> (&panel.getDisplayHeading()), { 16, 56, 328, 16 } },
        { "75", &panel.getScaleButton (0), { 16, 80, 79, 28 } },
        { "100", &panel.getScaleButton (1), { 99, 80, 79, 28 } },
        { "125", &panel.getScaleButton (2), { 182, 80, 79, 28 } },
        { "150", &panel.getScaleButton (3), { 265, 80, 79, 28 } },
        { "on", &panel.getTooltipsOnButton(), { 16, 116, 162, 28 } },
        { "off", &panel.getTooltipsOffButton(), { 182, 116, 162, 28 } },
        { "presets heading", const_cast<juce::Label*> (&panel.getPresetsHeading()), { 16, 160, 328, 16 } },
        { "folder", &panel.getRevealFolderButton(), { 16, 184, 328, 28 } },
        { "about heading", const_cast<juce::Label*> (&panel.getAboutHeading()), { 16, 228, 328, 16 } },
        { "version", const_cast<juce::Label*> (&panel.getVersionLabel()), { 16, 252, 328, 16 } },
        { "library", const_cast<juce::Label*> (&panel.getLibraryLabel()), { 16, 268, 328, 16 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.name;
}

TEST_F (SettingsPanelTest, ASmallPanelSqueezesItsRowsWithoutNegativeSizes)
{
    // 100 x 120: the inner area is 68 x 88, and the sections run out of height from the top.
    panel.setSize (100, 120);
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (62, 18, 20, 20));
    // Scale button widths: (68 − 12) / 4 = 14, placed at x = 16, 34, 52 and 70. The inner area
    // ends at 16 + 88 = 104, which leaves the row 104 − 80 = 24 px of height.
    EXPECT_EQ (panel.getScaleButton (0).getBounds(), juce::Rectangle<int> (16, 80, 14, 24));
    EXPECT_EQ (panel.getScaleButton (3).getBounds(), juce::Rectangle<int> (70, 80, 14, 24));
    // This row would start at 116, below the inner bottom at 104, so it gets no height.
    EXPECT_EQ (panel.getTooltipsOnButton().getBounds().getHeight(), 0);
    EXPECT_EQ (panel.getLibraryLabel().getBounds().getHeight(), 0);

    // 10 x 10 is smaller than the margins alone. Every child must be clamped at zero rather than
    // given a negative size.
    panel.setSize (10, 10);

    for (auto* child : panel.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

TEST_F (SettingsPanelTest, PaintsItsBackgroundAccentBarAndEdgeLine)
{
    // The look and feel is a local that dies before the fixture's panel, so it is detached right
    // after painting. Otherwise the panel would hold a pointer to a destroyed object.
    LookAndFeel lookAndFeel;
    panel.setLookAndFeel (&lookAndFeel);
    const auto image = uitest::paintComponent (panel, 1.0f, juce::Colours::red);
    panel.setLookAndFeel (nullptr);

    // Columns 0 and 1 are the two-pixel accent bar. Column 359, the last one, is the edge line.
    // Point (200, 400) lies below every row, so it shows plain background.
    EXPECT_EQ (image.getPixelAt (0, 300), palette::modulation);
    EXPECT_EQ (image.getPixelAt (1, 300), palette::modulation);
    EXPECT_EQ (image.getPixelAt (2, 300), palette::plotBackground);
    EXPECT_EQ (image.getPixelAt (359, 300), palette::line);
    EXPECT_EQ (image.getPixelAt (200, 400), palette::plotBackground);

    // Every text of the panel is drawn: ink in each heading's row and in each About row.
    for (const auto* label : { &panel.getTitleLabel(), &panel.getDisplayHeading(), &panel.getPresetsHeading(),
                               &panel.getAboutHeading(), &panel.getVersionLabel(), &panel.getLibraryLabel() })
        EXPECT_GT (uitest::countInk (image, label->getBounds(), palette::plotBackground), 10) << label->getText();

    // The close button shows a cross: ink along both diagonals through its centre, none
    // beside the centre on the axes.
    const auto centre = panel.getCloseButton().getBounds().getCentre();
    // A pixel counts as ink when it differs by more than a tolerance of 40 from `controlFill`, the
    // button's own fill.
    const auto ink = [&] (int dx, int dy) { return ! uitest::coloursClose (image.getPixelAt (centre.x + dx, centre.y + dy), palette::controlFill, 40); };

    // Each sample is taken one pixel up and left of a diagonal point. For d = 2 these are (1, 1)
    // and (1, −3) from the centre. The centre itself (d = 0) is skipped.
    for (int d : { -3, -2, 2, 3 })
    {
        EXPECT_TRUE (ink (d - 1, d - 1)) << d;
        EXPECT_TRUE (ink (d - 1, -d - 1)) << d;
    }

    // These points lie next to the centre along the axes, with the same one-pixel shift, and must
    // show only the button fill.
    EXPECT_FALSE (ink (3, -1));
    EXPECT_FALSE (ink (-1, 3));
}
} // namespace
