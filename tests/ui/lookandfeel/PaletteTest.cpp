/*
 * Checks the palette colours and the chip, card, label and text-editor styling helpers. The
 * painters draw into images over an opaque black backdrop, and the test reads pixels back.
 * Expected colours are rebuilt with a local source-over blend rather than taken from the painter.
 * Each chip state in the table gives its centre, top-bar and outline colours as stacks of palette
 * washes and shades. Pixels at the centre, the edges and the corners are compared against those
 * blends within a small per-channel tolerance. The label and editor checks read colour ids back
 * from the styled components.
 */
#include "ui/lookandfeel/Palette.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

namespace palette = quarvex::ui::palette;
using quarvex::ui::paintCardBackground;
using quarvex::ui::paintChipBackground;

namespace
{
// Source-over compositing of `top` on an opaque `bottom`, worked out here independently of JUCE.
juce::Colour over (juce::Colour top, juce::Colour bottom)
{
    // Each channel is weighted by the top colour's straight alpha and rounded to a byte, and the
    // result is forced opaque, so this matches real painting only over an opaque bottom. Example:
    // hoverWash is white at alpha 0x12, which is 18. Over the black backdrop, a = 18/255 ≈ 0.0706,
    // and 255 × 0.0706 rounds to 18 on every channel.
    const float a = top.getAlpha() / 255.0f;
    auto mix = [a] (int t, int b) { return (juce::uint8) juce::roundToInt (t * a + b * (1.0f - a)); };
    return juce::Colour (mix (top.getRed(), bottom.getRed()), mix (top.getGreen(), bottom.getGreen()),
                         mix (top.getBlue(), bottom.getBlue()), (juce::uint8) 255);
}

// Layers are folded in list order, each composited over the running result, so the first layer
// sits lowest. With { hoverWash, pressShade }, the press shade lands on top of the hover wash.
juce::Colour overAll (juce::Colour bottom, std::initializer_list<juce::Colour> layers)
{
    for (auto layer : layers)
        bottom = over (layer, bottom);
    return bottom;
}

// Every image is painted over this backdrop, and it is opaque so that over() applies to it.
const juce::Colour backdrop { 0xFF000000u };
const juce::Colour toggledFill { 0xFF2A3035u }; // controlFill brightened by 0.08, worked out by hand

// One row of the chip table: the five flags passed straight to paintChipBackground, plus the
// colours expected at the centre, the top bar and the outline.
struct ChipState
{
    const char* name;
    bool highlighted, down, toggled, focused, enabled;
    juce::Colour centre;  // the middle of the chip
    juce::Colour topBar;  // the top two rows before the outline (a toggled chip's bar)
    juce::Colour outline; // the outline colour, possibly translucent
};

std::vector<ChipState> chipStates()
{
    // A plain chip is controlFill at both its centre and its top bar. A toggled chip has
    // accentWash over the brightened fill at its centre, an accentDim top bar and a translucent
    // accent outline.
    const auto plain = palette::controlFill;
    const auto toggled = over (palette::accentWash, toggledFill);
    const auto disabledLine = palette::line.withAlpha ((juce::uint8) 0x47);
    const auto lime = palette::accent.withAlpha ((juce::uint8) 0x8C);
    // The hover wash goes first and the press shade over it; combined states use this same
    // stacking.
    const auto hoverPressed = [] (juce::Colour c) { return overAll (c, { palette::hoverWash, palette::pressShade }); };
    // Disabled states put disabledShade over everything else, including any hover wash. The
    // outline colour is replaced rather than shaded.
    const auto shaded = [] (juce::Colour c) { return over (palette::disabledShade, c); };

    // Hover and press never change the outline. Focus replaces it with palette::focus in every
    // focused row, even the disabled one.
    return {
        { "normal", false, false, false, false, true, plain, plain, palette::line },
        { "hover", true, false, false, false, true, over (palette::hoverWash, plain), over (palette::hoverWash, plain), palette::line },
        { "pressed", false, true, false, false, true, over (palette::pressShade, plain), over (palette::pressShade, plain), palette::line },
        { "hover+pressed", true, true, false, false, true, hoverPressed (plain), hoverPressed (plain), palette::line },
        { "toggled", false, false, true, false, true, toggled, palette::accentDim, lime },
        { "toggled+hover", true, false, true, false, true,
          over (palette::hoverWash, toggled), over (palette::hoverWash, palette::accentDim), lime },
        { "toggled+hover+pressed", true, true, true, false, true, hoverPressed (toggled), hoverPressed (palette::accentDim), lime },
        { "disabled", false, false, false, false, false, shaded (plain), shaded (plain), disabledLine },
        { "disabled+toggled", false, false, true, false, false, shaded (toggled), shaded (palette::accentDim), disabledLine },
        { "disabled+hover", true, false, false, false, false,
          shaded (over (palette::hoverWash, plain)), shaded (over (palette::hoverWash, plain)), disabledLine },
        { "focused", false, false, false, true, true, plain, plain, palette::focus },
        { "disabled+focused", false, false, false, true, false, shaded (plain), shaded (plain), palette::focus },
        { "toggled+focused", false, false, true, true, true, toggled, palette::accentDim, palette::focus },
    };
}

// The default size is 40×24 at scale 1, so the centre is (20, 12) and the outline runs along x 0
// and 39 and along y 0 and 23.
juce::Image paintChip (const ChipState& s, int w = 40, int h = 24)
{
    return uitest::paintToImage (w, h, [&] (juce::Graphics& g)
    {
        paintChipBackground (g, { 0.0f, 0.0f, (float) w, (float) h }, s.highlighted, s.down, s.toggled, s.focused, s.enabled);
    }, 1.0f, backdrop);
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    // The comparison is per channel, within the given tolerance (2 by default). A failure prints
    // both colours with their alpha.
    const auto actual = image.getPixelAt (x, y);

    if (uitest::coloursClose (actual, expected, tolerance))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}
} // namespace

// The chip expectations are built from these values, so any drift in a wash's alpha or in the
// hand-worked toggledFill shows up here first.
TEST (PaletteTest, WashesAndShadesHaveTheirAlpha)
{
    EXPECT_EQ (palette::hoverWash.getARGB(), 0x12FFFFFFu);
    EXPECT_EQ (palette::accentWash.getARGB(), 0x1FC7F500u);
    EXPECT_EQ (palette::pressShade.getARGB(), 0x3D000000u);
    EXPECT_EQ (palette::disabledShade.getARGB(), 0x66000000u);
    EXPECT_EQ (palette::controlFill.brighter (0.08f).getARGB(), toggledFill.getARGB());
}

TEST (PaletteTest, ChipStatesPaintTheirLayers)
{
    // Each row is painted fresh, and SCOPED_TRACE tags every failure with the state's name.
    for (const auto& s : chipStates())
    {
        SCOPED_TRACE (s.name);
        const auto image = paintChip (s);
        // The side and bottom edges have no top bar beneath them, so they show the outline over
        // the centre colour.
        const auto side = over (s.outline, s.centre);

        EXPECT_TRUE (pixelIs (image, 20, 12, s.centre));
        // Translucent outlines pick up a little rounding from the rasteriser's coverage.
        const int edgeTolerance = s.outline.isOpaque() ? 2 : 4;
        // Row 0 is where the outline overlays the top bar rather than the centre.
        EXPECT_TRUE (pixelIs (image, 20, 0, over (s.outline, s.topBar), edgeTolerance));
        EXPECT_TRUE (pixelIs (image, 0, 12, side, edgeTolerance));
        EXPECT_TRUE (pixelIs (image, 39, 12, side, edgeTolerance));
        EXPECT_TRUE (pixelIs (image, 20, 23, side, edgeTolerance));

        // A focused outline is two pixels wide, so row 1 is half outline there and the one-row
        // top-bar check below would not hold.
        if (s.focused)
        {
            // The 2-px outline, centred half a pixel in, covers half of the second row and column.
            EXPECT_TRUE (pixelIs (image, 1, 12, over (s.outline.withAlpha (0.5f), s.centre), 4));
            // Column 2 lies past the 2-pixel outline and shows the plain centre.
            EXPECT_TRUE (pixelIs (image, 2, 12, s.centre));
        }
        else
        {
            // Unfocused, row 1 sits just below the one-pixel outline and shows the bar itself.
            EXPECT_TRUE (pixelIs (image, 20, 1, s.topBar));
            EXPECT_TRUE (pixelIs (image, 1, 12, s.centre)) << "the outline is one pixel wide";
            EXPECT_TRUE (pixelIs (image, 20, 2, s.centre)) << "the top bar is two pixels high";
        }

        // Rounded corners: the corner pixel is only partly covered, unlike the edges.
        EXPECT_FALSE (uitest::coloursClose (image.getPixelAt (0, 0), side, 8))
            << image.getPixelAt (0, 0).toDisplayString (true);
    }
}

TEST (PaletteTest, DisabledFocusedChipShowsTheFocusOutlineOverTheShade)
{
    const auto states = chipStates();
    // The row is found by name, so reordering the table leaves this check intact. juce::String
    // does the comparison because name is a raw char pointer.
    const auto& disabledFocused = *std::find_if (states.begin(), states.end(), [] (auto& s) { return juce::String (s.name) == "disabled+focused"; });
    const auto image = paintChip (disabledFocused);

    // This compares exactly rather than within a tolerance: the focus outline is painted on top of
    // the disabled shade, not under it.
    EXPECT_EQ (image.getPixelAt (20, 0).getARGB(), palette::focus.getARGB());
    EXPECT_TRUE (pixelIs (image, 20, 12, over (palette::disabledShade, palette::controlFill)));
}

TEST (PaletteTest, ChipAreaOffsetAndSubpixelSizesStillPaint)
{
    // A chip away from the origin paints only its own area.
    const auto image = uitest::paintToImage (60, 40, [] (juce::Graphics& g)
    {
        // A toggled chip covering x 10–40 and y 8–28 on a 60×40 image.
        paintChipBackground (g, { 10.0f, 8.0f, 30.0f, 20.0f }, false, false, true, false, true);
    }, 1.0f, backdrop);

    // Row 9 is the area's second row, so the bar is offset with the area and not drawn at the
    // image's top.
    EXPECT_TRUE (pixelIs (image, 25, 9, palette::accentDim)) << "top bar follows the area's top edge";
    // Row 26 is inside the area and below the bar, so it shows the toggled centre.
    EXPECT_TRUE (pixelIs (image, 25, 8 + 18, over (palette::accentWash, toggledFill)));
    // Pixels left of the area and below its bottom edge stay backdrop.
    EXPECT_TRUE (pixelIs (image, 5, 20, backdrop));
    EXPECT_TRUE (pixelIs (image, 25, 30, backdrop));

    // Less than a pixel wide: still paints something, and does not reach beyond its area.
    const auto thin = uitest::paintToImage (10, 10, [] (juce::Graphics& g)
    {
        // Half a pixel wide, spanning x 2–2.5 and y 2–8.
        paintChipBackground (g, { 2.0f, 2.0f, 0.5f, 6.0f }, false, false, false, false, true);
    }, 1.0f, backdrop);

    // Counts pixels that differ from the backdrop by more than 4, in column 2 over rows 2–7.
    EXPECT_GT (uitest::countInk (thin, { 2, 2, 1, 6 }, backdrop, 4), 0);
    // Columns 4 to 9 must stay backdrop; column 3 is in neither count.
    EXPECT_EQ (uitest::countInk (thin, { 4, 0, 6, 10 }, backdrop, 4), 0);
}

TEST (PaletteTest, CardBackgroundIsPanelWithLineOutlineAndRoundCorners)
{
    const auto image = uitest::paintToImage (120, 80, [] (juce::Graphics& g)
    {
        // The card spans x 10–109 and y 10–69.
        paintCardBackground (g, { 10, 10, 100, 60 });
    }, 1.0f, backdrop);

    EXPECT_TRUE (pixelIs (image, 60, 40, palette::panel));
    EXPECT_TRUE (pixelIs (image, 11, 40, palette::panel)) << "outline is one pixel wide";
    // The outline sits on the area's first and last rows and columns.
    EXPECT_TRUE (pixelIs (image, 60, 10, palette::line));
    EXPECT_TRUE (pixelIs (image, 60, 69, palette::line));
    EXPECT_TRUE (pixelIs (image, 10, 40, palette::line));
    EXPECT_TRUE (pixelIs (image, 109, 40, palette::line));
    // One pixel above the area and one past its right edge, nothing is painted.
    EXPECT_TRUE (pixelIs (image, 60, 9, backdrop));
    EXPECT_TRUE (pixelIs (image, 110, 40, backdrop));
    // Radius 4: the corner pixel stays nearly backdrop, the pixel 4 in along the edge is outline.
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (10, 10), backdrop, 24));
    // At x 15 the rounding has ended, and the top edge is solid outline.
    EXPECT_TRUE (pixelIs (image, 15, 10, palette::line));
}

TEST (PaletteTest, StyleLabelAndTextEditor)
{
    const juce::Font font (12.0f);
    juce::Label label;
    // Turned on first, so the false results read below can only come from styleLabel.
    label.setInterceptsMouseClicks (true, true);
    quarvex::ui::styleLabel (label, "Cutoff", font, palette::textMuted);

    EXPECT_EQ (label.getText(), "Cutoff");
    EXPECT_EQ (label.getFont(), font);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), palette::textMuted);
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    // Both start true, so the getter must overwrite each of them for the checks to pass.
    bool clicks = true, childClicks = true;
    label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    juce::TextEditor editor;
    editor.setText ("440");
    // Highlighted text reuses the text colour, and the caret shares the focused outline's colour,
    // as the table below expects.
    quarvex::ui::styleTextEditor (editor, font, palette::controlFill, palette::line, palette::focus,
                                  palette::textPrimary, palette::accent.withAlpha ((juce::uint8) 0x4C));

    EXPECT_EQ (editor.getFont(), font);
    const std::pair<int, juce::Colour> expected[] {
        { juce::TextEditor::backgroundColourId, palette::controlFill },
        { juce::TextEditor::textColourId, palette::textPrimary },
        { juce::TextEditor::highlightColourId, palette::accent.withAlpha ((juce::uint8) 0x4C) },
        { juce::TextEditor::highlightedTextColourId, palette::textPrimary },
        { juce::TextEditor::outlineColourId, palette::line },
        { juce::TextEditor::focusedOutlineColourId, palette::focus },
        { juce::CaretComponent::caretColourId, palette::focus },
    };

    // Each pair is compared in turn, and a failure names the colour id in hex.
    for (auto [id, colour] : expected)
        EXPECT_EQ (editor.findColour (id), colour) << "colour id " << juce::String::toHexString (id);
}
