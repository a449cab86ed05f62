/*
 * Checks RoutingRow on its own, without a panel or processor. It covers the row's default controls
 * and accessible text, its layout at the 60 and 48 px heights and at a narrow width, the empty
 * state, click and hover callbacks, and amount clamping. It also checks the BipolarBar the row
 * uses for amounts. Painting checks render onto black paper and count pixels near palette colours
 * with uitest::coloursClose or countInk.
 */
#include "ui/matrix/RoutingRow.h"
#include "ui/lookandfeel/Palette.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using quarvex::ui::widgets::BipolarBar;
using quarvex::ui::widgets::RoutingRow;

namespace
{
// Black, so any painted pixel stands out against it.
const juce::Colour paper = juce::Colours::black;

// Tolerance 8, so antialiased edges that drift further from either colour count as neither.
bool isAccent (juce::Colour c) { return uitest::coloursClose (c, palette::accent, 8); }
bool isLine (juce::Colour c) { return uitest::coloursClose (c, palette::line, 8); }

// The number of pixels of the area close to the colour.
int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    // Rows run from the area's top up to but not including its bottom, and columns likewise.
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (uitest::coloursClose (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}
} // namespace

TEST (RoutingRow, ControlsAndTheirBehaviourAsBuilt)
{
    RoutingRow row;
    // A new row is 680 x 60, slot 1, inactive, empty and at amount 0, before any setSize.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 680, 60));
    EXPECT_EQ (row.getSlotNumber(), 1);
    EXPECT_FALSE (row.isActive());
    EXPECT_TRUE (row.isEmpty());
    EXPECT_EQ (row.getAmount(), 0.0f);

    EXPECT_EQ (row.sourceButton.getTitle(), "Modulation source");
    EXPECT_EQ (row.sourceButton.getHelpText(), "Choose the source for this modulation slot.");
    EXPECT_EQ (row.destinationBox.getTooltip(), "Choose modulation destination");
    EXPECT_EQ (row.clearButton.getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (row.clearButton.getTitle(), "Clear modulation slot");
    EXPECT_EQ (row.clearButton.getTooltip(), "Clear modulation slot");
    EXPECT_EQ (row.clearButton.getHelpText(), "Remove the source, destination, and amount from this modulation slot.");
    EXPECT_EQ (row.amountBar.getTrackWidth(), 156);
    EXPECT_EQ (row.linCell.getButtonText(), "LIN");
    EXPECT_EQ (row.expCell.getButtonText(), "EXP");
    EXPECT_TRUE (row.linCell.getToggleState());
    EXPECT_FALSE (row.expCell.getToggleState());

    // Each of the four buttons must take focus, show the pointing hand, be visible and sit
    // directly in the row.
    for (auto* b : std::initializer_list<juce::Button*> { &row.sourceButton, &row.clearButton, &row.linCell, &row.expCell })
    {
        EXPECT_TRUE (b->getWantsKeyboardFocus()) << b->getButtonText();
        EXPECT_TRUE (b->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor)) << b->getButtonText();
        EXPECT_TRUE (b->isVisible()) << b->getButtonText();
        EXPECT_EQ (b->getParentComponent(), &row);
    }

    EXPECT_TRUE (row.destinationBox.getWantsKeyboardFocus());
    // LIN and EXP share radio group 1, so turning one on turns the other off.
    EXPECT_EQ (row.linCell.getRadioGroupId(), 1);
    EXPECT_EQ (row.expCell.getRadioGroupId(), 1);
}

TEST (RoutingRow, LayoutAtTheSlideOutsRowSizes)
{
    // At width 1036, controls start 12 px down and are height - 24 tall. Left to right they are
    // source 140, destination 160, bar 220, LIN 40, EXP 40 and clear 32, with 8 px gaps except
    // between LIN and EXP. The 15 px bar is centred: (60 - 15) / 2 = 22, and (48 - 15) / 2 = 16
    // rounded down.
    struct Case { int height; juce::Rectangle<int> source, destination, bar, lin, exp, clear; };
    const Case cases[] {
        { 60, { 48, 12, 140, 36 }, { 196, 12, 160, 36 }, { 364, 22, 220, 15 }, { 592, 12, 40, 36 }, { 632, 12, 40, 36 }, { 680, 12, 32, 36 } },
        { 48, { 48, 12, 140, 24 }, { 196, 12, 160, 24 }, { 364, 16, 220, 15 }, { 592, 12, 40, 24 }, { 632, 12, 40, 24 }, { 680, 12, 32, 24 } },
    };

    for (const auto& c : cases)
    {
        RoutingRow row;
        row.setSize (1036, c.height);
        EXPECT_EQ (row.sourceButton.getBounds(), c.source) << c.height;
        EXPECT_EQ (row.destinationBox.getBounds(), c.destination) << c.height;
        EXPECT_EQ (row.amountBar.getBounds(), c.bar) << c.height;
        EXPECT_EQ (row.linCell.getBounds(), c.lin) << c.height;
        EXPECT_EQ (row.expCell.getBounds(), c.exp) << c.height;
        EXPECT_EQ (row.clearButton.getBounds(), c.clear) << c.height;
    }

    // A narrow row: each piece takes what is left.
    RoutingRow narrow;
    // At width 250 the source keeps its 140 px, the destination gets 42 px and ends at 238, and
    // the clear button gets no width.
    narrow.setSize (250, 60);
    EXPECT_EQ (narrow.sourceButton.getBounds(), juce::Rectangle<int> (48, 12, 140, 36));
    EXPECT_EQ (narrow.destinationBox.getBounds(), juce::Rectangle<int> (196, 12, 42, 36));
    EXPECT_EQ (narrow.clearButton.getWidth(), 0);
}

TEST (RoutingRow, AnEmptyRowHidesSourceAndBarShowsDashesAndNoDot)
{
    RoutingRow row;
    row.setSize (1036, 60);
    row.destinationBox.addItem ("off", 1);
    row.destinationBox.addItem ("cutoff", 2);
    int changes = 0;
    row.destinationBox.onChange = [&] { ++changes; };
    row.destinationBox.setSelectedId (2, juce::dontSendNotification);
    const juce::Rectangle<int> dotArea { 36, 24, 12, 12 }; // the 6 x 6 dot at (39, 27)

    struct Case { bool empty; bool controlsVisible; const char* boxText; bool dot; };
    // Three states in turn on the same row: filled, empty, then filled again. In the last, the box
    // still reads "--" while the source, bar and dot come back.
    for (const auto& c : { Case { false, true, "cutoff", true }, Case { true, false, "--", false }, Case { false, true, "--", true } })
    {
        row.setEmpty (c.empty);
        // Lets any queued update land before the row is read.
        uitest::runPendingMessages();
        EXPECT_EQ (row.isEmpty(), c.empty);
        EXPECT_EQ (row.sourceButton.isVisible(), c.controlsVisible);
        EXPECT_EQ (row.amountBar.isVisible(), c.controlsVisible);
        EXPECT_EQ (row.destinationBox.getText(), c.boxText);
        EXPECT_TRUE (row.destinationBox.isVisible());
        EXPECT_TRUE (row.linCell.isVisible() && row.expCell.isVisible() && row.clearButton.isVisible());

        const auto image = uitest::paintComponent (row, 1.0f, paper);
        // At least 8 modulation-coloured pixels in the dot's box mean the dot is drawn. More than
        // 100 line-coloured pixels over the 156 px track mean the bar is painted.
        EXPECT_EQ (countColour (image, dotArea, palette::modulation) >= 8, c.dot) << c.empty;
        EXPECT_EQ (countColour (image, { 364, 22, 156, 15 }, palette::line) > 100, c.controlsVisible) << c.empty;
    }

    EXPECT_EQ (changes, 0); // the box's listeners never heard of "--"
}

TEST (RoutingRow, ClicksReachTheirCallbacks)
{
    RoutingRow row;
    int clears = 0, lins = 0;
    // onClear is the row's own callback, while linCell.onClick is set on the button itself.
    row.onClear = [&] { ++clears; };
    row.linCell.onClick = [&] { ++lins; };

    row.clearButton.triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (clears, 1);

    // LIN is on: clicking it keeps it on (radio group) and still reports the click.
    row.linCell.triggerClick();
    uitest::runPendingMessages();
    EXPECT_EQ (lins, 1);
    EXPECT_TRUE (row.linCell.getToggleState());
    EXPECT_FALSE (row.expCell.getToggleState());

    row.expCell.triggerClick();
    uitest::runPendingMessages();
    EXPECT_FALSE (row.linCell.getToggleState());
    EXPECT_TRUE (row.expCell.getToggleState());
}

// Pointer moves, dispatched by JUCE through the row's component tree as a window's would be:
// every entry and every move over the row or any control in it fires onHover; leaving does not.
TEST (RoutingRow, EveryMoveOrEntryOverTheRowOrItsControlsFiresOnHover)
{
    RoutingRow row;
    row.setSize (1036, 60);
    row.setEmpty (false);
    // The window dispatches pointer moves through JUCE's component tree, as a real window would.
    uitest::HeadlessWindow window (row);
    int hovers = 0;

    // Without a callback nothing happens.
    window.movePointerTo (row.destinationBox, { 5.0f, 5.0f });
    row.onHover = [&] { ++hovers; };

    struct Case { const char* name; juce::Component* over; };
    const Case cases[] {
        { "the row's number", &row },
        { "the source button", &row.sourceButton },
        { "the destination box", &row.destinationBox },
        { "the amount bar", &row.amountBar },
        { "the EXP cell", &row.expCell },
        { "the clear button", &row.clearButton },
    };

    for (const auto& c : cases)
    {
        // Moving out first makes the case's first position an entry.
        window.movePointerTo ({ -100.0f, -100.0f });   // from outside the row
        hovers = 0;

        // Four positions, x = 3, 5.5, 8 and 10.5; the first counts as entry plus move, giving five
        // hovers in all.
        for (float x = 3.0f; x < 12.0f; x += 2.5f)     // an entry and four moves
            window.movePointerTo (*c.over, { x, 4.0f });

        EXPECT_EQ (hovers, 5) << c.name;

        window.movePointerTo ({ -100.0f, -100.0f });
        EXPECT_EQ (hovers, 5) << c.name << ": leaving";
    }
}

TEST (RoutingRow, AmountIsClampedAndPassedToTheBar)
{
    RoutingRow row;

    // Values inside -1..1 pass unchanged, so exact equality holds; 1.7 and -3 clamp to the ends.
    for (const auto& [given, shown] : { std::pair<float, float> { 0.35f, 0.35f }, { -0.6f, -0.6f }, { 1.7f, 1.0f }, { -3.0f, -1.0f } })
    {
        row.setAmount (given);
        EXPECT_EQ (row.getAmount(), shown);
        EXPECT_EQ (row.amountBar.getValue(), shown);
    }

    row.setSourceText ("LFO1");
    EXPECT_EQ (row.sourceButton.getButtonText(), "LFO1");
    row.setSlotNumber (3);
    EXPECT_EQ (row.getSlotNumber(), 3);
}

TEST (BipolarBar, PercentTextRoundsToWholeNumbersWithAnAsciiSignAndNeverASignedZero)
{
    // The sign is an ASCII + or -. Magnitudes under 0.5 % give an unsigned "0 %", -0 included.
    // 0.125 gives 12, not 13, so a half does not round away from zero. 2.0 is capped at +100.
    const std::pair<float, const char*> cases[] {
        { 0.35f, "+35 %" }, { -0.35f, "-35 %" }, { -0.2f, "-20 %" }, { 1.0f, "+100 %" }, { -1.0f, "-100 %" },
        { 0.0f, "0 %" }, { -0.0f, "0 %" }, { 0.004f, "0 %" }, { -0.004f, "0 %" }, { 0.125f, "+12 %" },
        { -0.125f, "-12 %" }, { 2.0f, "+100 %" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (BipolarBar::percentText (value), text) << value;
}

TEST (BipolarBar, TheFillRunsFromTheCentreToTheValue)
{
    // In the routing row's bar (220 x 15, track 156): track rows 5..9 fully covered, centre 78.
    struct Case { float value; int fillFrom, fillTo; };
    // The fill covers columns from centre 78 toward 78 + value * 78, as a half-open range. 0.5
    // gives 78..117. -0.25 gives 78 - 19.5 = 58.5, so the fill starts at column 59.
    const Case cases[] {
        { 1.0f, 78, 156 },
        { -1.0f, 0, 78 },
        { 0.5f, 78, 117 },
        { -0.25f, 59, 78 },
        { 0.0f, 78, 78 },
    };

    for (const auto& c : cases)
    {
        BipolarBar bar;
        bar.setSize (220, 15);
        bar.setTrackWidth (156);
        bar.showText = false;
        bar.setValue (c.value);
        const auto image = uitest::paintComponent (bar, 1.0f, paper);

        // Columns 0 and 155 are left out, and each column is read on row 7, the middle of the
        // track's rows 5..9.
        for (int x = 1; x < 155; ++x)
        {
            if (x >= 77 && x <= 78)
                continue; // the centre mark

            const auto p = image.getPixelAt (x, 7);
            const bool inside = x >= c.fillFrom && x < c.fillTo;

            // The column just before the fill and the one at its end are antialiased caps, so
            // neither colour is asserted there.
            if (x == c.fillFrom - 1 || x == c.fillTo)
                continue; // rounded ends

            EXPECT_EQ (isAccent (p), inside) << c.value << " at x " << x;
            EXPECT_EQ (isLine (p), ! inside) << c.value << " at x " << x;
        }

        // Nothing but the track and the mark: no text while showText is off.
        EXPECT_EQ (uitest::countInk (image, { 160, 0, 60, 15 }, paper, 10), 0) << c.value;
        // The centre mark stands above and below the track.
        EXPECT_GT (uitest::countInk (image, { 77, 2, 2, 2 }, paper, 20), 0) << c.value;
        // Above the track and away from the mark, at x 60..69, nothing is drawn: the mark is the
        // only thing taller than the track.
        EXPECT_EQ (uitest::countInk (image, { 60, 0, 10, 4 }, paper, 10), 0) << c.value;
    }

    BipolarBar withText;
    withText.setSize (220, 15);
    withText.setTrackWidth (156);
    withText.setValue (-0.35f);
    // With text left on, -0.35 puts more than 20 inked pixels to the right of the 156 px track.
    EXPECT_GT (uitest::countInk (uitest::paintComponent (withText, 1.0f, paper), { 164, 0, 56, 15 }, paper, 60), 20);
}
