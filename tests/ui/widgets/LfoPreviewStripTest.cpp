#include "ui/widgets/LfoPreviewStrip.h"
#include "engine/Lfo.h"
#include "ui/lookandfeel/Palette.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/RepaintCounter.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using quarvex::ui::widgets::LfoPreviewStrip;
using quarvex::ui::widgets::lfoPreviewShape;

namespace
{
// The preview's curve: lime (the LFO's source colour), little blue.
bool isCurveInk (juce::Colour c, int minimumGreen = 100)
{
    return c.getGreen() > minimumGreen && c.getBlue() < 60 && c.getGreen() > c.getBlue() + 40;
}

// The rows of a column that hold curve ink.
std::vector<int> inkRows (const juce::Image& image, int x, int minimumGreen = 100)
{
    std::vector<int> rows;

    for (int y = 0; y < image.getHeight(); ++y)
        if (isCurveInk (image.getPixelAt (x, y), minimumGreen))
            rows.push_back (y);

    return rows;
}

struct LfoPreviewTest : ::testing::Test
{
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    void setPlain (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // The strip on the test's clock, which only tick() moves.
    void useTestClock (LfoPreviewStrip& strip)
    {
        strip.setClock ([this] { return clockSeconds; });
    }

    // The clock moves on by `seconds`, then the strip ticks.
    void tick (LfoPreviewStrip& strip, double seconds = 1.0 / 30.0)
    {
        clockSeconds += seconds;
        strip.timerCallback();
    }

    QuarvexAudioProcessor processor;
    double clockSeconds = 1000.0;
};
} // namespace

// The preview's shapes against the engine's LFO over cycles, phase for phase: sine, triangle
// and square sample for sample; sample-and-hold holds one value per cycle and steps where the
// engine's steps.
TEST (LfoPreviewShape, MatchesTheEngineLfo)
{
    constexpr int samplesPerCycle = 64;

    for (const int shape : { Lfo::sine, Lfo::triangle, Lfo::square, Lfo::sampleAndHold })
    {
        SCOPED_TRACE (shape);
        Lfo lfo;
        lfo.prepare ((double) samplesPerCycle);            // 1 Hz: one cycle in 64 samples
        lfo.update (1.0f, 0.0f, 0.0f, shape, false);
        const float offset = 0.5f / (float) samplesPerCycle; // samples between the edges
        lfo.restartPhase (offset);

        float previousEngine = 0.0f, previousPreview = 0.0f;
        int engineSteps = 0;

        for (int n = 0; n < 3 * samplesPerCycle; ++n)
        {
            const float phase = offset + (float) n / (float) samplesPerCycle;
            const float engine = lfo.currentValue();
            const float preview = lfoPreviewShape (shape, phase);
            EXPECT_LE (std::abs (preview), 1.0f);

            if (shape == Lfo::sampleAndHold)
            {
                if (n > 0)
                {
                    const bool engineStepped = engine != previousEngine;
                    const bool previewStepped = preview != previousPreview;
                    EXPECT_EQ (previewStepped, engineStepped) << "sample " << n;
                    EXPECT_EQ (previewStepped, n % samplesPerCycle == 0) << "sample " << n;
                    engineSteps += engineStepped ? 1 : 0;
                }

                EXPECT_EQ (lfoPreviewShape (shape, phase), preview); // the same picture every time
            }
            else
            {
                EXPECT_NEAR (preview, engine, 2.0e-3f) << "sample " << n;
            }

            previousEngine = engine;
            previousPreview = preview;
            lfo.advance();
        }

        if (shape == Lfo::sampleAndHold)
        {
            EXPECT_EQ (engineSteps, 2);
        }
    }
}

// Sample-and-hold: a visibly different level in every cycle of the loop, all within -1..1,
// and the loop of 16 cycles joins up where the preview wraps.
TEST (LfoPreviewShape, SampleAndHoldIsAFixedSteppedLine)
{
    for (int cycle = 0; cycle < 16; ++cycle)
    {
        const float level = lfoPreviewShape (3, (float) cycle + 0.5f);
        EXPECT_LE (std::abs (level), 1.0f);
        EXPECT_EQ (lfoPreviewShape (3, (float) cycle + 0.01f), level);
        EXPECT_EQ (lfoPreviewShape (3, (float) cycle + 0.99f), level);
        EXPECT_EQ (lfoPreviewShape (3, (float) cycle + 16.5f), level);
        EXPECT_GE (std::abs (level - lfoPreviewShape (3, (float) cycle + 1.5f)), 0.3f) << cycle;
    }
}

// The preview advances at the LFO's rate: free in Hz, synced from the division and the
// lfoSyncBpm tempo (here over ticks 1/30 s apart).
TEST_F (LfoPreviewTest, AdvancesAtTheLfoRate)
{
    struct Case { const char* name; bool synced; float rateHz; int division; float bpm; float cyclesPerTick; };
    const Case cases[] {
        { "free 1 Hz", false, 1.0f, 0, 120.0f, 1.0f / 30.0f },
        { "free 20 Hz", false, 20.0f, 0, 120.0f, 2.0f / 3.0f },
        { "free 0.05 Hz", false, 0.05f, 0, 120.0f, 0.05f / 30.0f },
        { "1/4 at 120 bpm", true, 0.0f, 3, 120.0f, 2.0f / 30.0f },
        { "1/4 at 60 bpm", true, 0.0f, 3, 60.0f, 1.0f / 30.0f },
        { "1/1 at 240 bpm", true, 0.0f, 0, 240.0f, 1.0f / 30.0f },
        { "1/16 at 90 bpm", true, 0.0f, 7, 90.0f, 6.0f / 30.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain ("lfo1Sync", c.synced ? 1.0f : 0.0f);
        setPlain ("lfoSyncBpm", c.bpm);

        if (c.synced)
            parameter ("lfo1Rate").setValueNotifyingHost ((float) c.division / 9.0f);
        else
            setPlain ("lfo1Rate", c.rateHz);

        LfoPreviewStrip strip (processor.parameters);
        useTestClock (strip);
        EXPECT_FLOAT_EQ (strip.getPreviewPhase(), 0.0f);

        for (int n = 1; n <= 3; ++n)
        {
            tick (strip);
            EXPECT_NEAR (strip.getPreviewPhase(), (float) n * c.cyclesPerTick, 1.0e-4f) << "tick " << n;
        }
    }
}

// The ticks come as the display's refresh paces them: the preview moves by the time that
// passed, so one second of ticks moves it by one second's cycles at every refresh rate; a long
// gap (a stall, a hidden window) counts for a tenth of a second at most.
TEST_F (LfoPreviewTest, AdvancesByTheTimeThatPassedWhateverTheTicks)
{
    setPlain ("lfo1Sync", 0.0f);
    setPlain ("lfo1Rate", 1.5f);

    struct Case { const char* name; std::vector<double> gaps; float cycles; };
    const Case cases[] {
        { "30 ticks a second", std::vector<double> (30, 1.0 / 30.0), 1.5f },
        { "25 ticks a second (a 50 or 75 Hz display)", std::vector<double> (25, 0.04), 1.5f },
        { "33 1/3 ticks a second (a 100 Hz display)", std::vector<double> (30, 0.03), 1.35f },
        { "uneven ticks", { 0.02, 0.05, 0.033, 0.017, 0.08, 0.1 }, 0.3f * 1.5f },
        { "a stall of two seconds", { 1.0 / 30.0, 2.0, 1.0 / 30.0 }, (float) (0.1 + 2.0 / 30.0) * 1.5f },
        { "a clock that went back", { 0.05, -1.0, 0.05 }, 0.1f * 1.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LfoPreviewStrip strip (processor.parameters);
        useTestClock (strip);

        for (const double gap : c.gaps)
            tick (strip, gap);

        EXPECT_NEAR (strip.getPreviewPhase(), c.cycles, 1.0e-4f);
    }
}

TEST_F (LfoPreviewTest, PhaseWrapsAfterSixteenCycles)
{
    setPlain ("lfo1Sync", 0.0f);
    setPlain ("lfo1Rate", 20.0f);
    LfoPreviewStrip strip (processor.parameters);
    useTestClock (strip);

    for (int n = 0; n < 25; ++n) // 16.67 cycles
        tick (strip);

    EXPECT_NEAR (strip.getPreviewPhase(), 25.0f * 2.0f / 3.0f - 16.0f, 1.0e-3f);
}

// What the user sees: the selected shape, two cycles across the plot, its height set by the depth.
TEST_F (LfoPreviewTest, DrawsTheSelectedShape)
{
    for (int shape = 0; shape < 4; ++shape)
    {
        for (const float depth : { 1.0f, 0.5f })
        {
            SCOPED_TRACE ("shape " + juce::String (shape) + ", depth " + juce::String (depth));
            parameter ("lfo1Shape").setValueNotifyingHost (parameter ("lfo1Shape").convertTo0to1 ((float) shape));
            parameter ("lfo1Depth").setValueNotifyingHost (depth);
            setPlain ("lfo1Rate", 1.0f);
            setPlain ("lfo1Sync", 0.0f);

            LfoPreviewStrip strip (processor.parameters);
            useTestClock (strip);
            strip.setSize (272, 116); // plot 256 x 100, centre line at y 58
            for (int n = 0; n < 7; ++n)
                tick (strip); // scrolled by 7/30 of a cycle

            const auto image = uitest::paintComponent (strip);
            const float phase = strip.getPreviewPhase();

            // Columns away from the square's edges and the sample-and-hold steps.
            int columns = 0;

            for (int i = 0; i < 255; i += 5)
            {
                const float along = (float) i / 255.0f;
                const float u = phase + 2.0f * along;
                const float inCycle = u - std::floor (u);

                if (std::abs (inCycle - 0.5f) < 0.06f || inCycle < 0.06f || inCycle > 0.94f)
                    continue;

                const int x = juce::roundToInt (8.0f + 256.0f * along);
                const float expectedY = 58.0f - depth * lfoPreviewShape (shape, u) * 0.4f * 100.0f;
                const auto rows = inkRows (image, x);
                ASSERT_FALSE (rows.empty()) << "x " << x;

                for (int row : rows)
                    EXPECT_NEAR ((float) row, expectedY, 3.0f) << "x " << x;

                ++columns;
            }

            EXPECT_GT (columns, 30);
        }
    }
}

// Below depth 0.02 a faint placeholder at 0.22 of the swing; from 0.02 the solid curve.
TEST_F (LfoPreviewTest, ZeroDepthShowsAFaintPlaceholder)
{
    struct Case { float depth; float amplitude; bool faint; };
    const Case cases[] { { 0.0f, 0.22f, true }, { 0.019f, 0.22f, true }, { 0.02f, 0.02f, false }, { 0.3f, 0.3f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.depth);
        parameter ("lfo1Shape").setValueNotifyingHost (parameter ("lfo1Shape").convertTo0to1 (2.0f)); // square: flat tops
        parameter ("lfo1Depth").setValueNotifyingHost (c.depth);
        LfoPreviewStrip strip (processor.parameters);
        strip.setSize (272, 116);
        const auto image = uitest::paintComponent (strip);

        // The square's first half cycle sits at +amplitude, drawn at 58 - amplitude x 40.
        const float expectedY = 58.0f - c.amplitude * 40.0f;
        const auto rows = inkRows (image, 60, 20);
        ASSERT_FALSE (rows.empty());
        EXPECT_NEAR ((float) rows.front(), expectedY, 1.5f);

        int brightestGreen = 0;
        for (int row : rows)
            brightestGreen = std::max (brightestGreen, (int) image.getPixelAt (60, row).getGreen());

        if (c.faint)
            EXPECT_LT (brightestGreen, 110);
        else
            EXPECT_GT (brightestGreen, 150);
    }
}

// An idle window draws nothing: ticks repaint the preview only while its picture moves.
TEST_F (LfoPreviewTest, RepaintsOnlyWhileThePictureMoves)
{
    struct Case { const char* name; float depth; float rateHz; bool moves; };
    const Case cases[] { { "no depth: a still placeholder", 0.0f, 2.0f, false },
                         { "depth, running", 0.5f, 2.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        parameter ("lfo1Depth").setValueNotifyingHost (c.depth);
        setPlain ("lfo1Rate", c.rateHz);
        LfoPreviewStrip strip (processor.parameters);
        useTestClock (strip);
        strip.setSize (272, 116);
        strip.setVisible (true);
        tick (strip);   // the first tick shows the current picture

        const RepaintCounter repaints (strip);
        for (int i = 0; i < 10; ++i)
            tick (strip);
        EXPECT_EQ (repaints.get() > 0, c.moves);
    }

    // A still placeholder repaints once its shape changes.
    parameter ("lfo1Depth").setValueNotifyingHost (0.0f);
    LfoPreviewStrip strip (processor.parameters);
    useTestClock (strip);
    strip.setSize (272, 116);
    strip.setVisible (true);
    tick (strip);
    const RepaintCounter repaints (strip);
    setPlain ("lfo1Shape", 1.0f);
    tick (strip);
    tick (strip);
    EXPECT_EQ (repaints.get(), 1);
}

// Dragging: 240 px to the right cover the rate's range, 200 px up the depth's, each in one
// gesture from press to release.
TEST_F (LfoPreviewTest, DragSetsRateAndDepth)
{
    struct Case { const char* name; juce::Point<float> drag; float rate, depth; };
    const Case cases[] {
        { "right 120, up 100 from the middle", { 120.0f, -100.0f }, 1.0f, 1.0f },
        { "left 60, down 50", { -60.0f, 50.0f }, 0.25f, 0.25f },
        { "vertical only", { 0.0f, -40.0f }, 0.5f, 0.7f },
        { "far away", { -1000.0f, 1000.0f }, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        parameter ("lfo1Rate").setValueNotifyingHost (0.5f);
        parameter ("lfo1Depth").setValueNotifyingHost (0.5f);
        LfoPreviewStrip strip (processor.parameters);

        uitest::GestureRecorder recorder;
        recorder.attach (parameter ("lfo1Rate"));
        recorder.attach (parameter ("lfo1Depth"));

        const juce::Point<float> from (140.0f, 35.0f);
        uitest::drag (strip, from, { from + c.drag / 2.0f, from + c.drag });

        EXPECT_NEAR (parameter ("lfo1Rate").getValue(), c.rate, 1.0e-5f);
        EXPECT_NEAR (parameter ("lfo1Depth").getValue(), c.depth, 1.0e-5f);

        for (const auto* id : { "lfo1Rate", "lfo1Depth" })
        {
            const auto events = recorder.summary (id);
            EXPECT_TRUE (events.startsWith ("begin ") && events.endsWith (" end")) << id << ": " << events;
            EXPECT_EQ (events.indexOf ("begin"), events.lastIndexOf ("begin")) << id;
        }
    }
}

// A preview destroyed mid-drag (its card goes with the editor) closes both gestures, so the
// host does not stay in touch mode on either parameter.
TEST_F (LfoPreviewTest, DestroyedMidDragClosesBothGestures)
{
    parameter ("lfo1Rate").setValueNotifyingHost (0.5f);
    parameter ("lfo1Depth").setValueNotifyingHost (0.5f);
    auto strip = std::make_unique<LfoPreviewStrip> (processor.parameters);
    const uitest::HostRecorder host (processor);

    const juce::Point<float> from (140.0f, 35.0f), to (164.0f, 15.0f);
    strip->mouseDown (uitest::mouseEvent (*strip, from));
    strip->mouseDrag (uitest::mouseEvent (*strip, to, uitest::leftButton, 1, true, from));
    strip.reset();

    EXPECT_EQ (host.summary(), "lfo1Rate:begin lfo1Depth:begin lfo1Rate:0.600 lfo1Depth:0.600 lfo1Rate:end lfo1Depth:end");
}
