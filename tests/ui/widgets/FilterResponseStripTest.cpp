/*
 * Checks the filter response strip against its own gain function and pixel mappings.
 * `filterResponseGain` is sampled on its own, in decibels, per model. The strip is then built on
 * the fixture's processor parameters, refreshed, and its painted pixels or curve paths are
 * compared with that gain placed through `xForFrequency` and `yForDecibels`. Handle tests press or
 * drag on the strip and read back the parameters and the begin/end gestures they record. Every
 * strip reads the processor's parameters only when `refresh` or a display tick runs, so each test
 * sets the parameters first and refreshes before it looks.
 */
#include "ui/widgets/FilterResponseStrip.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>

using namespace quarvex::ui;
using quarvex::ui::widgets::FilterResponseStrip;
using quarvex::ui::widgets::filterResponseGain;

namespace
{
float decibels (float gain)
{
    // The gain is floored at 1e-4 so a zero or negative gain gives -80 dB instead of the log of
    // zero; a gain of 0.5 gives about -6.02 dB.
    return 20.0f * std::log10 (std::max (gain, 1.0e-4f));
}

// The accent curve's ink: bright green with little blue (the envelope drawing is blue, the
// grid grey).
bool isCurveInk (juce::Colour c)
{
    // Green above 100 and blue below 60 pick out the accent curve's pixels from the grid and the
    // envelope drawing.
    return c.getGreen() > 100 && c.getBlue() < 60;
}

// Whether the column holds curve ink within `tolerance` rows of y.
bool curveInkNear (const juce::Image& image, int x, float y, int tolerance = 2)
{
    // Scans 2 × tolerance + 1 rows centred on the rounded y and skips rows off the image; y 37.6
    // with tolerance 2 checks rows 36 to 40.
    for (int row = juce::roundToInt (y) - tolerance; row <= juce::roundToInt (y) + tolerance; ++row)
        if (row >= 0 && row < image.getHeight() && isCurveInk (image.getPixelAt (x, row)))
            return true;

    return false;
}

// The path's height at x, by linear interpolation along its flattened segments.
float pathYAt (const juce::Path& path, float x)
{
    // Only segments that run rightwards and have some width can match, so vertical or backward
    // pieces are skipped and the first matching segment wins; a segment from (10, 20) to (20, 40)
    // gives 30 at x 15.
    for (juce::PathFlatteningIterator it (path); it.next();)
        if ((it.x1 <= x && x <= it.x2) && it.x2 > it.x1)
            return it.y1 + (it.y2 - it.y1) * (x - it.x1) / (it.x2 - it.x1);

    // NaN when no segment spans x, which makes any EXPECT_NEAR against it fail.
    return std::nanf ("");
}

struct FilterStripTest : ::testing::Test
{
    // The id must name a parameter in the processor's tree, since the result of getParameter is
    // dereferenced.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        // Takes the value in plain units (Hz, a model index, semitones) and normalises it with the
        // parameter's own range before it is set.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // The envelope amount defaults to 0, so callers that leave it out get no envelope curve.
    void setFilter (float cutoffHz, float resonance, int model, float amount = 0.0f)
    {
        setPlain ("filterCutoff", cutoffHz);
        setPlain ("filterReso", resonance);
        setPlain ("filterModel", (float) model);
        setPlain ("filterEnvAmount", amount);
    }

    QuarvexAudioProcessor processor;
};
} // namespace

// The illustrated response, sampled: per model at three cutoff/resonance settings.
TEST (FilterResponse, SampledPointsPerModel)
{
    // Gains are in dB, with a tolerance of 0.01 dB. At resonance 0 the low-pass models match
    // 1/sqrt(1 + (f/fc)^8): at the cutoff that is -3.010 dB, and at twice the cutoff it is
    // -10·log10(257) = -24.099 dB.
    struct Case { int model; float cutoff, resonance, frequency, expectedDb; };
    const Case cases[] {
        // ladder: fourth-order low-pass, -3 dB at the cutoff, a bump of 4 x resonance
        { 0, 1000, 0, 100, 0.0f }, { 0, 1000, 0, 1000, -3.010f }, { 0, 1000, 0, 2000, -24.099f },
        { 0, 1000, 1, 500, 1.741f }, { 0, 1000, 1, 1000, 13.455f }, { 0, 1000, 1, 2000, -10.863f },
        { 0, 250, 0.5f, 125, 0.907f }, { 0, 250, 0.5f, 250, 8.650f }, { 0, 250, 0.5f, 500, -15.172f },
        // diode: the highest bump, 5 x resonance
        { 1, 1000, 0, 100, 0.0f }, { 1, 1000, 0, 1000, -3.010f }, { 1, 1000, 0, 2000, -24.099f },
        { 1, 1000, 1, 500, 2.130f }, { 1, 1000, 1, 1000, 15.128f }, { 1, 1000, 1, 2000, -9.312f },
        { 1, 250, 0.5f, 125, 1.123f }, { 1, 250, 0.5f, 250, 10.122f }, { 1, 250, 0.5f, 500, -13.879f },
        // state: the lowest bump, 3.25 x resonance
        { 2, 1000, 0, 100, 0.0f }, { 2, 1000, 0, 1000, -3.010f }, { 2, 1000, 0, 2000, -24.099f },
        { 2, 1000, 1, 500, 1.438f }, { 2, 1000, 1, 1000, 11.948f }, { 2, 1000, 1, 2000, -12.241f },
        { 2, 250, 0.5f, 125, 0.741f }, { 2, 250, 0.5f, 250, 7.355f }, { 2, 250, 0.5f, 500, -16.286f },
        // phase: notches at half, one and two times the cutoff, 90 % deep at resonance 1
        { 3, 1000, 0, 500, -2.915f }, { 3, 1000, 0, 1000, -3.326f }, { 3, 1000, 0, 10000, 0.0f },
        { 3, 1000, 1, 500, -20.064f }, { 3, 1000, 1, 1000, -20.129f }, { 3, 1000, 1, 2000, -20.064f },
        { 3, 250, 0.5f, 100, -4.613f }, { 3, 250, 0.5f, 250, -7.827f }, { 3, 250, 0.5f, 20, 0.0f },
        // an unknown model draws as ladder
        { 7, 1000, 1, 1000, 13.455f },
    };

    // Each case is checked on its own, and the failure names the model, settings and frequency.
    for (const auto& c : cases)
        EXPECT_NEAR (decibels (filterResponseGain (c.frequency, c.cutoff, c.resonance, c.model)), c.expectedDb, 0.01f)
            << "model " << c.model << ", cutoff " << c.cutoff << ", resonance " << c.resonance << ", at " << c.frequency << " Hz";
}

TEST_F (FilterStripTest, PlotAndAxes)
{
    FilterResponseStrip strip (processor.parameters);
    // Without a setSize the strip is 580 × 100.
    EXPECT_EQ (strip.getWidth(), 580);
    EXPECT_EQ (strip.getHeight(), 100);
    // The margins are 8 px on the left, top and right. The bottom keeps 100 - 8 - 72 = 20 px for
    // the frequency labels.
    EXPECT_EQ (strip.getPlotArea(), juce::Rectangle<int> (8, 8, 564, 72));

    EXPECT_FLOAT_EQ (strip.xForFrequency (20.0f), 8.0f);
    EXPECT_FLOAT_EQ (strip.xForFrequency (20000.0f), 572.0f);
    // The frequency axis is logarithmic. The geometric middle sqrt(20 × 20000) ≈ 632.456 Hz falls
    // half way across, at 8 + 564 / 2 = 290.
    EXPECT_NEAR (strip.xForFrequency (632.456f), 290.0f, 0.01f); // the geometric middle
    EXPECT_FLOAT_EQ (strip.yForDecibels (12.0f), 8.0f);
    // The decibel axis runs from +12 dB at the top to -36 dB at the bottom, which is 72 px over 48
    // dB, or 1.5 px per dB.
    EXPECT_FLOAT_EQ (strip.yForDecibels (-36.0f), 80.0f);
    // Levels above +12 dB are clamped to the plot's top edge.
    EXPECT_FLOAT_EQ (strip.yForDecibels (24.0f), 8.0f);

    strip.setSize (10, 10);
    // A strip too small for its margins leaves an empty plot instead of a negative one.
    EXPECT_TRUE (strip.getPlotArea().isEmpty());

    // Frequency labels in the band under the plot (y 80 to 92), nothing below it.
    strip.setSize (580, 100);
    strip.refresh();
    const auto image = uitest::paintComponent (strip);
    const auto band = juce::Rectangle<int> (0, 80, 580, 12);
    // A pixel counts as ink when it differs from the plot background by more than 60. More than 20
    // such pixels in the band means some label text was drawn.
    EXPECT_GT (uitest::countInk (image, band, palette::plotBackground, 60), 20);
    EXPECT_EQ (uitest::countInk (image, { 2, 93, 576, 5 }, palette::plotBackground, 60), 0);
}

// The frequency labels as the user reads them: separate words, none running into the next.
// A narrow strip (as in the filter card) leaves out "10k", which would touch "20k".
TEST_F (FilterStripTest, FrequencyLabelsNeverRunIntoEachOther)
{
    struct Case { int width; std::vector<const char*> labels; };
    // At 206 px wide, "10k" is left out because it would touch "20k".
    const Case cases[] { { 580, { "20", "100", "1k", "10k", "20k" } }, { 206, { "20", "100", "1k", "20k" } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        FilterResponseStrip strip (processor.parameters);
        strip.setSize (c.width, 97);
        strip.refresh();
        const auto image = uitest::paintComponent (strip);
        const auto plot = strip.getPlotArea();

        // Runs of columns with ink in the lower rows of the label band (the handles on the
        // plot's bottom edge reach into its top rows), parted by at least 4 blank columns.
        std::vector<juce::Range<int>> words;

        // Columns 2 to width - 3 keep the strip's outline out of the count.
        for (int x = 2; x < c.width - 2; ++x) // inside the strip's outline
        {
            // The six rows from plot bottom + 5 hold the lower part of the labels, below the
            // handles that reach into the band's top rows.
            const bool ink = uitest::countInk (image, { x, plot.getBottom() + 5, 1, 6 }, palette::plotBackground, 60) > 0;

            // The range end is exclusive, so x - end is the number of blank columns since the last
            // ink; a gap of 4 or more starts a new word.
            if (ink && (words.empty() || x - words.back().getEnd() >= 4))
                words.push_back ({ x, x + 1 });
            else if (ink)
                words.back().setEnd (x + 1);
        }

        juce::String found;
        for (auto w : words)
            found << w.getStart() << "-" << w.getEnd() << " ";
        // On failure the message lists each word's column range.
        ASSERT_EQ (words.size(), c.labels.size()) << found;
        const auto font = quarvex::ui::makeFont (quarvex::ui::FontRole::Label);

        for (size_t i = 0; i < words.size(); ++i)
        {
            // Each word may be at most its label's rendered width, rounded up, plus 1 px. Two
            // labels merged into one run would be too wide.
            EXPECT_LE (words[i].getLength(), (int) std::ceil (font.getStringWidthFloat (c.labels[i])) + 1) << c.labels[i];
        }
    }
}

// The curve the user sees, for each model, at low and high resonance.
TEST_F (FilterStripTest, CurveIsDrawnWhereTheResponseLies)
{
    FilterResponseStrip strip (processor.parameters);
    // The extra height spreads the decibel axis, so a missed point is further from the curve.
    strip.setSize (580, 200);

    for (int model = 0; model < 4; ++model)
    {
        for (const float resonance : { 0.1f, 0.9f })
        {
            SCOPED_TRACE ("model " + juce::String (model) + ", resonance " + juce::String (resonance));
            setFilter (1000.0f, resonance, model);
            strip.refresh();
            const auto image = uitest::paintComponent (strip);

            for (const float hz : { 100.0f, 400.0f, 1000.0f, 1600.0f, 3000.0f })
            {
                const int x = juce::roundToInt (strip.xForFrequency (hz));
                // The expected height comes from the same gain function and mappings the strip
                // uses, so the test checks the drawing rather than the filter maths.
                const float y = strip.yForDecibels (decibels (filterResponseGain (hz, 1000.0f, resonance, model)));
                EXPECT_TRUE (curveInkNear (image, x, y)) << hz << " Hz, y " << y;
            }
        }
    }
}

// The envelope amount's curve lies where the full amount moves the cutoff; a tiny amount
// draws nothing.
TEST_F (FilterStripTest, EnvelopeCurveFollowsTheAmount)
{
    FilterResponseStrip strip (processor.parameters);
    strip.setSize (580, 200);

    // An amount of 12 moves the cutoff up one octave. The envelope curve should therefore have, at
    // 2f, the height the main curve has at f.
    setFilter (1000.0f, 0.3f, 0, 12.0f);
    strip.refresh();

    for (const float hz : { 300.0f, 600.0f, 1000.0f, 1500.0f })
        EXPECT_NEAR (pathYAt (strip.getEnvelopeCurve(), strip.xForFrequency (2.0f * hz)),
                     pathYAt (strip.getMainCurve(), strip.xForFrequency (hz)), 1.5f) << hz;

    // Minus 24 moves the cutoff down two octaves, from 1000 Hz to 250 Hz.
    setFilter (1000.0f, 0.3f, 0, -24.0f);
    strip.refresh();
    EXPECT_NEAR (pathYAt (strip.getEnvelopeCurve(), strip.xForFrequency (250.0f)),
                 pathYAt (strip.getMainCurve(), strip.xForFrequency (1000.0f)), 1.5f);

    setFilter (1000.0f, 0.3f, 0, 0.0f);
    strip.refresh();
    const auto none = uitest::paintComponent (strip);
    setFilter (1000.0f, 0.3f, 0, 0.005f);
    strip.refresh();
    const auto tiny = uitest::paintComponent (strip);
    setFilter (1000.0f, 0.3f, 0, 12.0f);
    strip.refresh();
    const auto octave = uitest::paintComponent (strip);

    // Each of the three images is compared with the no-envelope image pixel by pixel.
    int tinyDifferences = 0, octaveDifferences = 0;
    for (int y = 0; y < none.getHeight(); ++y)
        for (int x = 0; x < none.getWidth(); ++x)
        {
            tinyDifferences += none.getPixelAt (x, y) != tiny.getPixelAt (x, y) ? 1 : 0;
            octaveDifferences += none.getPixelAt (x, y) != octave.getPixelAt (x, y) ? 1 : 0;
        }

    // An amount of 0.005 must leave every pixel as it was with no envelope. A full octave must
    // change more than 100 of them.
    EXPECT_EQ (tinyDifferences, 0);
    EXPECT_GT (octaveDifferences, 100);
}

// Dragging the cutoff handle: x sets the cutoff over 20 Hz .. 20 kHz, y the resonance, each in
// a gesture from press to release.
TEST_F (FilterStripTest, CutoffHandleDragSetsCutoffAndResonance)
{
    struct Case { const char* name; float xPosition, yPosition; float cutoffHz, resonance; };
    // The x position maps logarithmically from 20 Hz to 20 kHz: a third across gives 20 ×
    // 1000^(1/3) = 200 Hz. The y position gives resonance 1 at the top and 0 at the bottom, and
    // positions outside the plot are clamped.
    const Case cases[] {
        { "left edge, bottom", 0.0f, 1.0f, 20.0f, 0.0f },
        { "right edge, top", 1.0f, 0.0f, 20000.0f, 1.0f },
        { "middle", 0.5f, 0.5f, 632.456f, 0.5f },
        { "beyond the plot", -0.5f, -0.5f, 20.0f, 1.0f },
        { "a third across, a quarter up", 1.0f / 3.0f, 0.75f, 200.0f, 0.25f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The filter is reset for each case, because the previous drag left its own cutoff and
        // resonance behind.
        setFilter (1000.0f, 0.2f, 0);
        FilterResponseStrip strip (processor.parameters);
        strip.refresh();
        const auto plot = strip.getPlotArea().toFloat();

        uitest::GestureRecorder recorder;
        // The envelope parameters are recorded too, so that a stray gesture on them would be
        // visible.
        for (const auto* id : { "filterCutoff", "filterReso", "filterAttack", "filterDecay", "filterSustain", "filterRelease" })
            recorder.attach (parameter (id));

        const auto from = strip.getHandlePosition (FilterResponseStrip::cutoffDrag);
        const juce::Point<float> to (plot.getX() + c.xPosition * plot.getWidth(), plot.getY() + c.yPosition * plot.getHeight());
        // The drag passes through the midpoint on its way to the target.
        uitest::drag (strip, from, { (from + to) / 2.0f, to });

        auto& cutoff = parameter ("filterCutoff");
        // The tolerance is 0.1 % of the target cutoff, so 0.02 Hz at 20 Hz and 20 Hz at 20 kHz.
        EXPECT_NEAR (cutoff.convertFrom0to1 (cutoff.getValue()), c.cutoffHz, c.cutoffHz * 1.0e-3f);
        EXPECT_NEAR (parameter ("filterReso").getValue(), c.resonance, 1.0e-5f);

        for (const auto* id : { "filterCutoff", "filterReso" })
        {
            const auto events = recorder.summary (id);
            EXPECT_TRUE (events.startsWith ("begin ") && events.endsWith (" end")) << id << ": " << events;
            // Exactly one begin, so the whole drag forms a single gesture per parameter.
            EXPECT_EQ (events.indexOf ("begin"), events.lastIndexOf ("begin")) << id;
        }

        EXPECT_TRUE (recorder.summary ("filterDecay").isEmpty());
    }
}

// Envelope handles: 200 px of vertical drag cover a stage's range; horizontal movement does nothing.
TEST_F (FilterStripTest, EnvelopeHandleDragSetsItsStage)
{
    struct Case { int mode; const char* id; juce::Point<float> drag; float expected; };
    // Dragging up raises the value by 1 for each 200 px. -40 px takes 0.3 to 0.5, +60 px takes it
    // down to 0, -400 px is clamped at 1, and 150 px sideways changes nothing.
    const Case cases[] {
        { FilterResponseStrip::attackDrag, "filterAttack", { 0.0f, -40.0f }, 0.5f },
        { FilterResponseStrip::decayDrag, "filterDecay", { 0.0f, -100.0f }, 0.8f },
        { FilterResponseStrip::sustainDrag, "filterSustain", { 0.0f, 60.0f }, 0.0f },
        { FilterResponseStrip::releaseDrag, "filterRelease", { 0.0f, -400.0f }, 1.0f },
        { FilterResponseStrip::decayDrag, "filterDecay", { 150.0f, 0.0f }, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Cutoff handle out of the way, in the top-right corner.
        setFilter (20000.0f, 1.0f, 0);
        const float start[] = { 0.3f, 0.3f, 0.3f, 0.3f };
        const char* const ids[] = { "filterAttack", "filterDecay", "filterSustain", "filterRelease" };
        for (int i = 0; i < 4; ++i)
            parameter (ids[i]).setValueNotifyingHost (start[i]);

        FilterResponseStrip strip (processor.parameters);
        strip.setSize (580, 200);
        strip.refresh();

        uitest::GestureRecorder recorder;
        for (const auto* id : ids)
            recorder.attach (parameter (id));

        const auto from = strip.getHandlePosition (c.mode);
        uitest::drag (strip, from, { from + c.drag });

        // Only the dragged stage may move; the other three must stay at their start value of 0.3.
        for (const auto* id : ids)
            EXPECT_NEAR (parameter (id).getValue(), juce::String (id) == c.id ? c.expected : 0.3f, 1.0e-5f) << id;

        const auto events = recorder.summary (c.id);
        EXPECT_TRUE (events.startsWith ("begin") && events.endsWith ("end")) << events;
    }
}

// The cutoff handle wins within 8 px; beyond that the nearest envelope handle within 12 px.
TEST_F (FilterStripTest, PressPicksTheHandle)
{
    setPlain ("filterAttack", 0.0f);
    parameter ("filterDecay").setValueNotifyingHost (0.2f);
    parameter ("filterSustain").setValueNotifyingHost (0.5f);
    parameter ("filterRelease").setValueNotifyingHost (0.3f);
    setPlain ("filterModel", 0.0f);

    FilterResponseStrip strip (processor.parameters);
    strip.setSize (580, 200);
    strip.refresh();
    const auto decay = strip.getHandlePosition (FilterResponseStrip::decayDrag);
    const auto plot = strip.getPlotArea().toFloat();

    // Put the cutoff handle 21 px right of the decay handle.
    const auto target = decay.translated (21.0f, 0.0f);
    const float position = (target.x - plot.getX()) / plot.getWidth();
    setPlain ("filterCutoff", 20.0f * std::pow (1000.0f, position));
    parameter ("filterReso").setValueNotifyingHost (1.0f - (target.y - plot.getY()) / plot.getHeight());
    strip.refresh();
    const auto cutoffHandle = strip.getHandlePosition (FilterResponseStrip::cutoffDrag);
    ASSERT_NEAR (cutoffHandle.x, target.x, 0.05f);
    ASSERT_NEAR (cutoffHandle.y, target.y, 0.05f);

    struct Case { const char* name; juce::Point<float> press; const char* moved; };
    // The first press is 10 px from the cutoff handle, beyond its 8 px, so the decay handle, 11 px
    // away and within 12, takes it. The third press is 13 px from the decay handle and sqrt(21² +
    // 13²) ≈ 24.7 px from the cutoff handle, so nothing is picked.
    const Case cases[] {
        { "10 px from the cutoff handle, 11 from the decay handle", decay.translated (11.0f, 0.0f), "filterDecay" },
        { "7 px from the cutoff handle", cutoffHandle.translated (-7.0f, 0.0f), "filterReso" },
        { "13 px from every handle", decay.translated (0.0f, -13.0f), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        uitest::GestureRecorder recorder;
        for (const auto* id : { "filterCutoff", "filterReso", "filterDecay" })
            recorder.attach (parameter (id));

        // A press and release without movement is enough to open and close a gesture on the picked
        // handle's parameter.
        strip.mouseDown (uitest::mouseEvent (strip, c.press));
        strip.mouseUp (uitest::mouseEvent (strip, c.press));

        EXPECT_EQ (recorder.summary ("filterDecay").isNotEmpty(), juce::String (c.moved) == "filterDecay");
        EXPECT_EQ (recorder.summary ("filterReso").isNotEmpty(), juce::String (c.moved) == "filterReso");
    }
}

// Host automation on another thread reaches the strip at the display clock's next tick (it
// reads its parameters on every tick), whichever of the curve's parameters moved alone.
TEST_F (FilterStripTest, HostChangesShowAtTheNextTick)
{
    // The first case writes 50 times and ends at 349 Hz with resonance 0.98. Only the final values
    // should show.
    struct Case { const char* name; std::function<void()> change; int model; };
    const Case cases[] {
        { "cutoff and resonance", [this] { for (int i = 0; i < 50; ++i) { setPlain ("filterCutoff", 300.0f + (float) i); setPlain ("filterReso", 0.02f * (float) i); } }, 0 },
        { "the model alone", [this] { setPlain ("filterModel", 3.0f); }, 3 },
        { "the model alone, back", [this] { setPlain ("filterModel", 1.0f); }, 1 },
    };

    setFilter (1000.0f, 0.9f, 0);
    FilterResponseStrip strip (processor.parameters);
    strip.refresh();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const float before = pathYAt (strip.getMainCurve(), strip.xForFrequency (1000.0f));

        std::thread host (c.change);
        host.join();
        // The strip must not redraw straight away from the host thread's writes; the curve stays
        // put until the tick.
        EXPECT_FLOAT_EQ (pathYAt (strip.getMainCurve(), strip.xForFrequency (1000.0f)), before);

        uitest::runDisplayTick();
        const auto& cutoff = parameter ("filterCutoff");
        // The expected height uses whatever the parameters now hold, with the model that the case
        // set.
        const float expected = strip.yForDecibels (decibels (filterResponseGain (1000.0f, cutoff.convertFrom0to1 (cutoff.getValue()),
                                                                                 parameter ("filterReso").getValue(), c.model)));
        const float after = pathYAt (strip.getMainCurve(), strip.xForFrequency (1000.0f));
        EXPECT_NEAR (after, expected, 1.0f);
        // The change must move the curve at the cutoff by more than 5 px, so that the tick's
        // redraw is visible.
        EXPECT_GT (std::abs (after - before), 5.0f);
    }
}
