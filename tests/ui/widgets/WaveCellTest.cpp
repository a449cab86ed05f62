/*
 * Tests the wave picker: WaveCell, a toggle button for one wave index that paints a stroked glyph
 * over a chip background and carries a description as its tooltip, and WaveRow, which lays out
 * eight cells bound to an oscillator's wave choice parameter. The helpers turn a glyph path into
 * text and find the bounds of bright pixels, so tests can compare exact geometry as well as
 * painted ink. The WaveRowTest fixture owns a fresh processor whose parameter tree each row
 * attaches to. Tests drive rows by clicks, by parameter sets from another thread and by display
 * ticks, then read back the lit cells, the parameter index and the recorded gestures.
 */
#include "ui/widgets/WaveCell.h"
#include "ui/widgets/WaveRow.h"
#include "ui/lookandfeel/Palette.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <thread>

using namespace quarvex::ui;
using quarvex::ui::widgets::WaveCell;
using quarvex::ui::widgets::WaveRow;
using quarvex::ui::widgets::waveDescription;
using quarvex::ui::widgets::waveIconPath;

namespace
{
// A number as the glyph tables write it: up to three decimals, no trailing zeros.
juce::String number (float value)
{
    // Always three decimals here, e.g. 0.5 gives "0.500" and 28 gives "28.000"; the trims below
    // reduce these to "0.5" and "28".
    auto text = juce::String (value, 3);
    // Zeros are trimmed before the point, so the point shields the integer part: "10.000" becomes
    // "10." and then "10", never "1".
    text = text.trimCharactersAtEnd ("0");
    return text.trimCharactersAtEnd (".");
}

// No space inside a pair, matching expected texts such as "M0,0.5".
juce::String point (float x, float y) { return number (x) + "," + number (y); }

// The whole glyph, element by element: "M x,y" starts a stroke, "L x,y" is a line, "C" a cubic
// curve with its two control points and its end point.
juce::String elementsOf (const juce::Path& path)
{
    juce::StringArray elements;

    // Each next() fills elementType and the coordinates that element uses; elements come out in
    // drawing order.
    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: elements.add ("M" + point (it.x1, it.y1)); break;
            case juce::Path::Iterator::lineTo:          elements.add ("L" + point (it.x1, it.y1)); break;
            // Quadratic and close elements are written out too, so a glyph that holds one fails
            // the comparison with a readable difference.
            case juce::Path::Iterator::quadraticTo:     elements.add ("Q" + point (it.x1, it.y1) + " " + point (it.x2, it.y2)); break;
            case juce::Path::Iterator::cubicTo:
                elements.add ("C" + point (it.x1, it.y1) + " " + point (it.x2, it.y2) + " " + point (it.x3, it.y3));
                break;
            case juce::Path::Iterator::closePath:       elements.add ("Z"); break;
        }
    }

    // Single spaces between elements, exactly as the expected glyph strings are written.
    return elements.joinIntoString (" ");
}

// A row of small zigzag strokes: for each a, "M a,y0 L a+2,peak(a) L a+4,y1" as the table gives them.
juce::String zigzags (int count, float firstX, const std::function<juce::String (float a)>& stroke)
{
    juce::String text;

    // Every stroke is preceded by a space, so the result appends directly to a base glyph string;
    // with count 7 and firstX 0 the strokes start at 0, 4, ..., 24 and the last ends at 28.
    for (int k = 0; k < count; ++k)
        text << " " << stroke (firstX + 4.0f * (float) k);

    return text;
}

// The bounds of the pixels brighter than anything the chip background paints.
juce::Rectangle<int> glyphInk (const juce::Image& image, float brightness = 0.45f)
{
    // Starts empty and stays empty if no pixel passes the threshold; the first bright pixel seeds
    // the box and later ones grow it.
    juce::Rectangle<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > brightness)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink;
}

juce::Image paintCell (WaveCell& cell, bool highlighted, bool down, float scale = 1.0f)
{
    // paintButton is called directly at the cell's own size, so neither a parent nor any hover or
    // press state of the cell affects the image; highlighted and down come only from the
    // arguments.
    return uitest::paintToImage (cell.getWidth(), cell.getHeight(),
                                 [&] (juce::Graphics& g) { cell.paintButton (g, highlighted, down); }, scale);
}
} // namespace

TEST (WaveCell, DescriptionsByWaveIndex)
{
    // The separator is built from its UTF-8 bytes so it is the same character the descriptions
    // contain.
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x94");
    const std::pair<int, juce::String> cases[] {
        { 0, "Sawtooth " + dash + " bright, classic" },
        { 1, "Square " + dash + " hollow, woody" },
        { 2, "Pulse " + dash + " narrow, nasal" },
        { 3, "Short pulse " + dash + " thin, buzzy" },
        { 4, "Half sine " + dash + " soft, dark" },
        { 5, "Resonant saw " + dash + " vocal, formant-y" },
        { 6, "Resonant triangle " + dash + " chimey, glassy" },
        { 7, "Resonant trapezoid " + dash + " hollow formant" },
        { 8, "Pulse-width modulation " + dash + " band-limited rect, duty via PW knob" },
        { 9, {} },
        { -1, {} },
    };

    for (const auto& [index, text] : cases)
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (juce::String::fromUTF8 (waveDescription (index)), text);

        // Indices 9 and -1 only check that the description is empty; cells are built just for
        // valid indices.
        if (index >= 0 && index <= 8)
        {
            WaveCell cell (index);
            EXPECT_EQ (cell.getTooltip(), text);
        }
    }
}

// Each glyph in full, in the 28 x 9 box, as the wave table draws it.
TEST (WaveCell, GlyphsByWaveIndex)
{
    const juce::String saw = "M0,0.5 L28,8.5 L28,0.5";
    // Height of the saw's falling line at x, e.g. ramp(14) = 14/28*8 + 0.5 = 4.5.
    const auto ramp = [] (float x) { return x / 28.0f * 8.0f + 0.5f; };
    const juce::String resonantSaw = "M0,0.5 L28,8.5" + zigzags (7, 0.0f, [&] (float a)
    {
        // Each zigzag starts on the line, peaks two units on at the line's height four units on,
        // and returns at four units to its starting height; for a = 0 that is "M0,0.5 L2,1.643
        // L4,0.5".
        return "M" + point (a, ramp (a)) + " L" + point (a + 2.0f, ramp (a + 4.0f)) + " L" + point (a + 4.0f, ramp (a));
    });
    const juce::String resonantTriangle = "M0,8.5 L14,0.5 L28,8.5" + zigzags (7, 0.0f, [] (float a)
    {
        // Zigzags oscillate about the midline 4.5, peaking at the triangle's own height at a+2;
        // for a = 0 the peak is |2-14|/14*8 + 0.5 = 7.357.
        return "M" + point (a, 4.5f) + " L" + point (a + 2.0f, std::abs (a + 2.0f - 14.0f) / 14.0f * 8.0f + 0.5f) + " L" + point (a + 4.0f, 4.5f);
    });
    // Six zigzags from x = 2 to 26, each dipping from 4.5 to 1.5, so they sit between the
    // trapezoid's slopes.
    const juce::String resonantTrapezoid = "M0,8.5 L8,0.5 L20,0.5 L28,8.5" + zigzags (6, 2.0f, [] (float x)
    {
        return "M" + point (x, 4.5f) + " L" + point (x + 2.0f, 1.5f) + " L" + point (x + 4.0f, 4.5f);
    });

    const std::pair<int, juce::String> cases[] {
        { 0, saw },
        { 1, "M0,0.5 L14,0.5 L14,8.5 L28,8.5" },
        { 2, "M0,8.5 L7,8.5 L7,0.5 L14,0.5 L14,8.5 L28,8.5" },
        { 3, "M0,8.5 L4,8.5 L4,0.5 L10,0.5 L10,8.5 L18,8.5 L18,0.5 L24,0.5 L24,8.5 L28,8.5" },
        { 4, "M0,8.5 L4,8.5 C8,8.5 8,0.5 14,0.5 C20,0.5 20,8.5 24,8.5 L28,8.5" },
        { 5, resonantSaw },
        { 6, resonantTriangle },
        { 7, resonantTrapezoid },
        { 8, "M0,0.5 L10,0.5 L10,8.5 L28,8.5" },
        { 9, saw },   // outside: the saw
        { -1, saw },
    };

    // The index is streamed on failure because several cases share the same expected glyph.
    for (const auto& [index, glyph] : cases)
        EXPECT_EQ (elementsOf (waveIconPath (index)), glyph) << index;

    // Shared, built once.
    EXPECT_EQ (&waveIconPath (3), &waveIconPath (3));
    // The fallback for an out-of-range index is the saw's own path object, not a separate copy.
    EXPECT_EQ (&waveIconPath (9), &waveIconPath (0));
}

TEST (WaveCell, ConstructionSetsTheBehaviour)
{
    WaveCell cell (5);
    EXPECT_EQ (cell.getWaveIndex(), 5);
    // The default size comes from the constructor; the fitting test below relies on this 36 x 28
    // without calling setSize.
    EXPECT_EQ (cell.getWidth(), 36);
    EXPECT_EQ (cell.getHeight(), 28);
    EXPECT_TRUE (cell.getButtonText().isEmpty());
    EXPECT_TRUE (cell.getName().isEmpty());
    // Together with the radio group a row assigns, click toggling is what makes a row behave as
    // one choice.
    EXPECT_TRUE (cell.getClickingTogglesState());
    EXPECT_TRUE (cell.getWantsKeyboardFocus());
    EXPECT_TRUE (cell.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

// A 36 x 28 cell draws its glyph 32 px wide (2 px from either side) and 72/7 px high, centred.
TEST (WaveCell, GlyphIsFittedAndCentred)
{
    WaveCell cell (1); // the square: its strokes reach all four edges of the box
    // Scale 4 magnifies the 1 px stroke to 4 image pixels; the tolerances below are in image
    // pixels.
    const float scale = 4.0f;
    const auto ink = glyphInk (paintCell (cell, false, false, scale));

    // Stroke 1 px wide with round caps: the ink reaches half a stroke beyond the glyph box.
    const float half = 0.5f * scale;
    EXPECT_NEAR ((float) ink.getX(), 2.0f * scale - half, 3.0f);
    EXPECT_NEAR ((float) ink.getRight(), 34.0f * scale + half, 3.0f);
    const float glyphHeight = 72.0f / 7.0f * 8.0f / 9.0f; // the strokes span 8 of the 9 units
    // The +1 is two half strokes, one above the top edge and one below the bottom edge.
    EXPECT_NEAR ((float) ink.getHeight(), (glyphHeight + 1.0f) * scale, 3.0f);
    // Vertically centred: half the 28 px cell height, times the scale.
    EXPECT_NEAR ((float) ink.getCentreY(), 14.0f * scale, 2.0f);
}

TEST (WaveCell, StrokeColourFollowsTheState)
{
    struct Case { const char* name; bool highlighted, on, enabled, parentEnabled; juce::Colour expected; };
    const Case cases[] {
        { "unlit", false, false, true, true, palette::textSecondary },
        { "hover", true, false, true, true, palette::textPrimary },
        { "lit", false, true, true, true, palette::textPrimary },
        { "lit and hover", true, true, true, true, palette::textPrimary },
        { "disabled", false, false, false, true, palette::textDisabled },
        { "disabled, lit and hover", true, true, false, true, palette::textDisabled },
        { "parent disabled, lit", false, true, true, false, palette::textDisabled },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A real parent lets the last case disable the cell only through its ancestor, which the
        // cell must honour when painting.
        juce::Component parent;
        WaveCell cell (1);
        parent.addAndMakeVisible (cell);
        // dontSendNotification sets the lit state without firing the button's click handling.
        cell.setToggleState (c.on, juce::dontSendNotification);
        cell.setEnabled (c.enabled);
        parent.setEnabled (c.parentEnabled);

        // The stroke is the brightest thing painted, so the brightest pixel stands for the stroke
        // colour; the last two cases show disabling overrides both hover and lit.
        const auto brightest = uitest::brightestPixel (paintCell (cell, c.highlighted, false, 4.0f));
        EXPECT_TRUE (uitest::coloursClose (brightest, c.expected, 3)) << brightest.toDisplayString (true);
    }
}

// Below 4 px in either direction the glyph shrinks to nothing: only the chip shows.
TEST (WaveCell, SqueezedCellDrawsNoGlyph)
{
    for (const auto& size : { juce::Point<int> (3, 28), juce::Point<int> (36, 3) })
    {
        WaveCell cell (0);
        cell.setSize (size.x, size.y);
        const auto drawn = paintCell (cell, false, false);
        const auto chipOnly = uitest::paintToImage (size.x, size.y, [&] (juce::Graphics& g)
        {
            // The reference paints just the chip in the same bounds; since pixels must match
            // exactly, any glyph pixel in the squeezed cell would fail.
            paintChipBackground (g, { 0.0f, 0.0f, (float) size.x, (float) size.y }, false, false, false, false, true);
        });

        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                ASSERT_EQ (drawn.getPixelAt (x, y), chipOnly.getPixelAt (x, y)) << x << ", " << y;
    }
}

//==============================================================================
namespace
{
struct WaveRowTest : ::testing::Test
{
    juce::AudioParameterChoice& wave (int oscillator)
    {
        // wave(2), for example, looks up "osc2Wave".
        return *dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("osc" + juce::String (oscillator) + "Wave"));
    }

    static juce::String litCells (WaveRow& row)
    {
        juce::String lit;

        // One character per cell in index order, e.g. "00100000" when cell 2 is lit.
        for (int i = 0; i < WaveRow::numCells; ++i)
            lit << (row.getCell (i).getToggleState() ? "1" : "0");

        return lit;
    }

    static juce::Point<float> centreOf (juce::Component& c)
    {
        return c.getLocalBounds().getCentre().toFloat();
    }

    // A member of the fixture, so each test starts from default parameter values.
    QuarvexAudioProcessor processor;
};
} // namespace

// Radio groups: one id per row, taken from a counter that starts at 4001; cells of two rows
// (the two oscillator cards) never share a group.
TEST_F (WaveRowTest, EachRowHasItsOwnRadioGroup)
{
    WaveRow first (processor.parameters, "osc1Wave");
    WaveRow second (processor.parameters, "osc2Wave");

    // At least rather than equal because rows built earlier in the run have already drawn ids from
    // the shared counter.
    EXPECT_GE (first.getRadioGroupId(), 4001);
    EXPECT_EQ (second.getRadioGroupId(), first.getRadioGroupId() + 1);

    for (int i = 0; i < WaveRow::numCells; ++i)
    {
        EXPECT_EQ (first.getCell (i).getRadioGroupId(), first.getRadioGroupId());
        EXPECT_EQ (second.getCell (i).getRadioGroupId(), second.getRadioGroupId());
        // A cell's position in the row is its wave index.
        EXPECT_EQ (first.getCell (i).getWaveIndex(), i);
    }

    // Lighting a cell of one row leaves the other row alone.
    uitest::click (second.getCell (2), centreOf (second.getCell (2)));
    // Lets any asynchronous update from the click reach the cells before they are read.
    uitest::runPendingMessages();
    EXPECT_EQ (litCells (first), "10000000");
    EXPECT_EQ (litCells (second), "00100000");
    // The first oscillator keeps its default wave 0.
    EXPECT_EQ (wave (1).getIndex(), 0);
    EXPECT_EQ (wave (2).getIndex(), 2);
}

// A click on a cell: one gesture with one set when the wave changes, nothing on the lit cell.
TEST_F (WaveRowTest, ClickSetsTheWaveInOneGesture)
{
    // The begin/end text shows the normalised value set: wave 3 of nine choices is 3/8 = 0.375,
    // wave 7 is 0.875.
    struct Case { const char* name; int startWave; int clicked; const char* events; const char* lit; };
    const Case cases[] {
        { "another cell", 0, 3, "begin 0.375 end", "00010000" },
        { "last cell", 2, 7, "begin 0.875 end", "00000001" },
        { "the lit cell", 4, 4, "", "00001000" },
        { "from pwm", 8, 0, "begin 0.000 end", "10000000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        wave (1).setValueNotifyingHost (wave (1).convertTo0to1 ((float) c.startWave));
        WaveRow row (processor.parameters, "osc1Wave");
        // Wave 8 (pwm) has no cell among the eight, so no cell is lit at the start of that case.
        EXPECT_EQ (litCells (row), c.startWave == 8 ? "00000000" : juce::String::repeatedString ("0", c.startWave) + "1" + juce::String::repeatedString ("0", 7 - c.startWave));

        // Attached after the start value is set and the row built, so only the click's events are
        // recorded.
        uitest::GestureRecorder recorder;
        recorder.attach (wave (1));
        uitest::click (row.getCell (c.clicked), centreOf (row.getCell (c.clicked)));
        uitest::runPendingMessages();

        EXPECT_EQ (recorder.summary ("osc1Wave"), c.events);
        EXPECT_EQ (litCells (row), c.lit);
        EXPECT_EQ (wave (1).getIndex(), c.clicked);
    }
}

// A change from the host (automation on another thread) relights the cells at the display
// clock's next tick.
TEST_F (WaveRowTest, HostChangeRelightsTheCells)
{
    // A first tick settles the row before the host thread runs.
    WaveRow row (processor.parameters, "osc1Wave");
    uitest::runDisplayTick();
    ASSERT_EQ (litCells (row), "10000000");

    std::thread host ([this]
    {
        // Fifty sets alternating 5 and 6; the last, i = 49, sets 6, so after the tick cell 6 is
        // lit.
        for (int i = 0; i < 50; ++i)
            wave (1).setValueNotifyingHost (wave (1).convertTo0to1 ((float) (i % 2 == 0 ? 5 : 6)));
    });
    // Joining ensures every set has happened before the row is checked.
    host.join();

    EXPECT_EQ (litCells (row), "10000000"); // nothing touched off the message thread
    uitest::runDisplayTick();
    EXPECT_EQ (litCells (row), "00000010");

    // On the message thread the cells follow at once; pwm darkens all of them.
    wave (1).setValueNotifyingHost (wave (1).convertTo0to1 (8.0f));
    // Wave 8 has no cell, so none is lit.
    EXPECT_EQ (litCells (row), "00000000");
    wave (1).setValueNotifyingHost (wave (1).convertTo0to1 (1.0f));
    EXPECT_EQ (litCells (row), "01000000");
}

// A refresh still waiting when its row goes does nothing.
TEST_F (WaveRowTest, PostedRefreshOutlivingTheRowDoesNothing)
{
    // Held on the heap so the row can be destroyed while its refresh is still pending.
    auto row = std::make_unique<WaveRow> (processor.parameters, "osc1Wave");
    std::thread host ([this] { wave (1).setValueNotifyingHost (wave (1).convertTo0to1 (3.0f)); });
    host.join();
    row.reset();
    // This tick is when the pending refresh would run; the test passes by not crashing and by the
    // parameter keeping the host's value.
    uitest::runDisplayTick();
    EXPECT_EQ (wave (1).getIndex(), 3);
}

TEST_F (WaveRowTest, CellsInRowsOfFourOrInOneRowOfEight)
{
    struct Case { int perRow, width, height; juce::Rectangle<int> cell0, cell3, cell4, cell7; };
    // The last cell takes the leftover pixels (190 wide: 44 px cells 4 px apart, the fourth at 144
    // is 46 wide; 285 wide: the eighth is 33); at 40 px high the rows of four keep 28 px cells and
    // the second row runs past the height; too narrow a row gives zero-width cells whose positions
    // stop at its right edge.
    const Case cases[] {
        { 4, 156, 76, { 0, 0, 36, 36 }, { 120, 0, 36, 36 }, { 0, 40, 36, 36 }, { 120, 40, 36, 36 } },
        { 4, 190, 76, { 0, 0, 44, 36 }, { 144, 0, 46, 36 }, { 0, 40, 44, 36 }, { 144, 40, 46, 36 } },
        { 4, 100, 40, { 0, 0, 22, 28 }, { 78, 0, 22, 28 }, { 0, 32, 22, 28 }, { 78, 32, 22, 28 } },
        { 4, 8, 76, { 0, 0, 0, 36 }, { 8, 0, 0, 36 }, { 0, 40, 0, 36 }, { 8, 40, 0, 36 } },
        { 8, 285, 28, { 0, 0, 32, 28 }, { 108, 0, 32, 28 }, { 144, 0, 32, 28 }, { 252, 0, 33, 28 } },
        { 8, 285, 40, { 0, 0, 32, 40 }, { 108, 0, 32, 40 }, { 144, 0, 32, 40 }, { 252, 0, 33, 40 } },
        { 8, 20, 28, { 0, 0, 0, 28 }, { 12, 0, 0, 28 }, { 16, 0, 0, 28 }, { 20, 0, 0, 28 } },
    };

    WaveRow row (processor.parameters, "osc1Wave");
    // Rows of four until setCellsPerRow says otherwise.
    EXPECT_EQ (row.getCellsPerRow(), 4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.perRow) + " a row, " + juce::String (c.width) + " x " + juce::String (c.height));
        row.setCellsPerRow (c.perRow);
        // Each size differs from the one before, so setSize always triggers a new layout.
        row.setSize (c.width, c.height);
        EXPECT_EQ (row.getCell (0).getBounds(), c.cell0);
        EXPECT_EQ (row.getCell (3).getBounds(), c.cell3);
        EXPECT_EQ (row.getCell (4).getBounds(), c.cell4);
        EXPECT_EQ (row.getCell (7).getBounds(), c.cell7);
    }
}

// The lit cell is what a user sees: brighter strokes than the dark ones.
TEST_F (WaveRowTest, LitCellPaintsBright)
{
    // Set before the row exists, so the row must read the current value when it is built.
    wave (1).setValueNotifyingHost (wave (1).convertTo0to1 (6.0f));
    WaveRow row (processor.parameters, "osc1Wave");
    const auto image = uitest::paintComponent (row, 4.0f);

    for (int i = 0; i < WaveRow::numCells; ++i)
    {
        SCOPED_TRACE (i);
        const auto area = row.getCell (i).getBounds();
        // Cell bounds are in component pixels; multiplying by the paint scale of 4 crops the
        // matching area of the image.
        const auto cellImage = image.getClippedImage ({ area.getX() * 4, area.getY() * 4, area.getWidth() * 4, area.getHeight() * 4 });
        const auto expected = i == 6 ? palette::textPrimary : palette::textSecondary;
        EXPECT_TRUE (uitest::coloursClose (uitest::brightestPixel (cellImage), expected, 3)) << uitest::brightestPixel (cellImage).toDisplayString (true);
    }
}
