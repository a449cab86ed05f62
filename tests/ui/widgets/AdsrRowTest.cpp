#include "ui/widgets/AdsrRow.h"
#include "ui/lookandfeel/Palette.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "TestTreeProcessor.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using quarvex::ui::widgets::AdsrRow;

namespace
{
const char* const suffixes[] = { "Attack", "Decay", "Sustain", "Release" };

struct AdsrRowTest : ::testing::Test
{
    std::unique_ptr<AdsrRow> makeRow (const juce::String& prefix)
    {
        return std::make_unique<AdsrRow> (processor.parameters, prefix + suffixes[0], prefix + suffixes[1],
                                          prefix + suffixes[2], prefix + suffixes[3]);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.parameters.getParameter (id);
    }

    void setNormalised (const juce::String& prefix, std::array<float, 4> values)
    {
        for (size_t i = 0; i < 4; ++i)
            parameter (prefix + suffixes[i]).setValueNotifyingHost (values[i]);
    }

    std::array<float, 4> normalised (const juce::String& prefix)
    {
        std::array<float, 4> values {};

        for (size_t i = 0; i < 4; ++i)
            values[i] = parameter (prefix + suffixes[i]).getValue();

        return values;
    }

    QuarvexAudioProcessor processor;
};

// The handle positions the row should show for normalised values in a graph area.
juce::Point<float> expectedHandle (juce::Rectangle<float> area, std::array<float, 4> v, int handle)
{
    const float total = v[0] + v[1] + 1.0f + v[3];
    const float x1 = area.getX() + v[0] / total * area.getWidth();
    const float x2 = x1 + v[1] / total * area.getWidth();
    const float x3 = x2 + 1.0f / total * area.getWidth();
    const float x4 = x3 + v[3] / total * area.getWidth();
    const float ySustain = area.getY() + (1.0f - v[2]) * area.getHeight();

    switch (handle)
    {
        case 1: return { x1, area.getY() };
        case 2: return { x2, ySustain };
        case 3: return { x3, ySustain };
        default: return { x4, area.getBottom() };
    }
}
} // namespace

// Which parts show at which height, and where.
TEST_F (AdsrRowTest, LayoutByHeight)
{
    struct Case { int height; juce::Rectangle<float> graph; bool knobsVisible; juce::Rectangle<int> firstKnob, lastKnob; };
    const Case cases[] {
        { 141, { 8, 8, 264, 48 }, true, { 8, 64, 66, 69 }, { 206, 64, 66, 69 } },
        { 200, { 8, 8, 264, 72 }, true, { 8, 88, 66, 104 }, { 206, 88, 66, 104 } },  // drawing limited to 72
        { 124, {}, true, { 8, 0, 66, 124 }, { 206, 0, 66, 124 } },
        { 53, {}, true, { 8, 0, 66, 53 }, { 206, 0, 66, 53 } },
        { 40, { 6, 4, 268, 32 }, false, {}, {} },
    };

    auto row = makeRow ("filter");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        row->setSize (280, c.height);
        EXPECT_EQ (row->getGraphArea(), c.graph);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (row->getKnob (i).isVisible(), c.knobsVisible) << i;

        EXPECT_EQ (row->getKnob (0).getBounds(), c.firstKnob);
        EXPECT_EQ (row->getKnob (3).getBounds(), c.lastKnob);
    }

    // The oscillator card's range: the drawing grows to 92 px.
    row->setGraphHeightRange (58, 92);
    row->setSize (280, 250);
    EXPECT_EQ (row->getGraphArea(), juce::Rectangle<float> (8, 8, 264, 92));
    EXPECT_EQ (row->getKnob (0).getBounds(), juce::Rectangle<int> (8, 108, 66, 134));
    row->setSize (280, 141);
    EXPECT_EQ (row->getGraphArea(), juce::Rectangle<float> (8, 8, 264, 58));
}

TEST_F (AdsrRowTest, LabelsAreTheKnobLabels)
{
    auto row = makeRow ("amp");
    EXPECT_EQ (row->getKnob (0).getLabel(), "ATTACK");
    EXPECT_EQ (row->getKnob (3).getLabel(), "RELEASE");
    EXPECT_EQ (row->getKnob (0).getTitle(), "ATTACK");

    row->setLabels ("A", "D", "S", "R");
    const char* const expected[] = { "A", "D", "S", "R" };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (row->getKnob (i).getLabel(), expected[i]);
}

// Each knob edits its own stage of the envelope it is bound to, within the stage's range.
TEST_F (AdsrRowTest, KnobsEditTheirEnvelope)
{
    for (const auto* prefix : { "amp", "filter", "osc1Dcw", "osc2Dcw" })
    {
        auto row = makeRow (prefix);

        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE (juce::String (prefix) + suffixes[i]);
            auto& knob = row->getKnob (i);
            auto& p = parameter (juce::String (prefix) + suffixes[i]);
            EXPECT_FLOAT_EQ ((float) knob.getMinimum(), p.getNormalisableRange().start);
            EXPECT_FLOAT_EQ ((float) knob.getMaximum(), p.getNormalisableRange().end);

            setNormalised (prefix, { 0.5f, 0.5f, 0.5f, 0.5f });
            uitest::GestureRecorder recorder;
            recorder.attach (p);

            // 250 px of vertical drag cover the range: 50 px up is a fifth of it.
            const auto from = knob.getLocalBounds().getCentre().toFloat();
            uitest::drag (knob, from, { from.translated (0.0f, -50.0f) });

            auto expected = std::array<float, 4> { 0.5f, 0.5f, 0.5f, 0.5f };
            expected[(size_t) i] = 0.7f;
            const auto values = normalised (prefix);

            for (size_t j = 0; j < 4; ++j)
                EXPECT_NEAR (values[j], expected[j], 2.0e-3f) << j;

            EXPECT_TRUE (recorder.summary().startsWith (juce::String (prefix) + suffixes[i] + ":begin"));
            EXPECT_TRUE (recorder.summary().endsWith (juce::String (prefix) + suffixes[i] + ":end"));

            // And the knob follows the parameter.
            p.setValueNotifyingHost (0.25f);
            uitest::runPendingMessages();
            EXPECT_NEAR ((float) knob.getValue(), p.convertFrom0to1 (0.25f), 1.0e-4f);
        }
    }
}

// The drawing follows the parameters with the poll; before the first poll it shows the
// placeholder envelope.
TEST_F (AdsrRowTest, DrawingFollowsTheEnvelope)
{
    const std::array<float, 4> values { 0.2f, 0.3f, 0.5f, 0.4f };
    setNormalised ("filter", values);
    auto row = makeRow ("filter");
    const auto area = row->getGraphArea();

    for (int h = 1; h <= 4; ++h)
        EXPECT_EQ (row->getHandlePosition (h), expectedHandle (area, { 0.1f, 0.1f, 0.7f, 0.2f }, h)) << h;

    row->timerCallback();

    for (int h = 1; h <= 4; ++h)
    {
        SCOPED_TRACE (h);
        const auto p = row->getHandlePosition (h);
        EXPECT_NEAR (p.x, expectedHandle (area, values, h).x, 1.0e-3f);
        EXPECT_NEAR (p.y, expectedHandle (area, values, h).y, 1.0e-3f);
    }

    // What the user sees: a handle dot at each handle, the envelope line in the accent colour.
    const auto image = uitest::paintComponent (*row);

    for (int h = 1; h <= 4; ++h)
    {
        const auto p = row->getHandlePosition (h).toInt();
        EXPECT_TRUE (uitest::coloursClose (image.getPixelAt (p.x, p.y), palette::modulation, 40)) << h << " " << image.getPixelAt (p.x, p.y).toDisplayString (true);
    }

    const auto sustainMiddle = (row->getHandlePosition (2) + row->getHandlePosition (3)) / 2.0f;
    EXPECT_TRUE (uitest::coloursClose (image.getPixelAt ((int) sustainMiddle.x, (int) sustainMiddle.y), palette::accent, 60));

    // The poll notices a change of the parameter.
    parameter ("filterSustain").setValueNotifyingHost (1.0f);
    row->timerCallback();
    EXPECT_NEAR (row->getHandlePosition (2).y, area.getY(), 1.0e-3f);
    EXPECT_NEAR (row->getHandlePosition (3).y, area.getY(), 1.0e-3f);
}

// Handle drags: which values change, how far, clamped to the range, and what the host hears:
// each parameter the handle moves in one gesture from press to release.
TEST_F (AdsrRowTest, HandleDragsSetTheEnvelope)
{
    struct Case
    {
        const char* name;
        int pressHandle;        // pressed at pressOffset from this handle
        juce::Point<float> pressOffset;
        juce::Point<float> drag;
        std::array<float, 4> expected;
        const char* heard;
    };

    const std::array<float, 4> start { 0.2f, 0.3f, 0.5f, 0.4f };
    const float w = 264.0f, h = 48.0f;
    const Case cases[] {
        { "attack right", 1, {}, { 0.1f * w, 5.0f }, { 0.3f, 0.3f, 0.5f, 0.4f },
          "ampAttack:begin ampAttack:0.250 ampAttack:0.300 ampAttack:end" },
        { "decay left and up", 2, {}, { -0.1f * w, -0.25f * h }, { 0.2f, 0.2f, 0.75f, 0.4f },
          "ampDecay:begin ampSustain:begin ampDecay:0.250 ampSustain:0.625 ampDecay:0.200 ampSustain:0.750 "
          "ampDecay:end ampSustain:end" },
        { "sustain end moves the release", 3, {}, { 0.2f * w, 10.0f }, { 0.2f, 0.3f, 0.5f, 0.6f },
          "ampRelease:begin ampRelease:0.500 ampRelease:0.600 ampRelease:end" },
        { "release left", 4, {}, { -0.2f * w, -10.0f }, { 0.2f, 0.3f, 0.5f, 0.2f },
          "ampRelease:begin ampRelease:0.300 ampRelease:0.200 ampRelease:end" },
        { "attack beyond the drawing", 1, {}, { 1000.0f, 0.0f }, { 1.0f, 0.3f, 0.5f, 0.4f },
          "ampAttack:begin ampAttack:1.000 ampAttack:1.000 ampAttack:end" },
        { "decay beyond the drawing", 2, {}, { -1000.0f, 500.0f }, { 0.2f, 0.0f, 0.0f, 0.4f },
          "ampDecay:begin ampSustain:begin ampDecay:0.000 ampSustain:0.000 ampDecay:0.000 ampSustain:0.000 "
          "ampDecay:end ampSustain:end" },
        { "press 11 px off the release handle", 4, { -11.0f, 0.0f }, { -0.2f * w, 0.0f }, { 0.2f, 0.3f, 0.5f, 0.2f },
          "ampRelease:begin ampRelease:0.300 ampRelease:0.200 ampRelease:end" },
        { "press 13 px off the release handle", 4, { -13.0f, 0.0f }, { -0.2f * w, 0.0f }, start, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setNormalised ("amp", start);
        auto row = makeRow ("amp");
        row->timerCallback();

        const uitest::HostRecorder host (processor);
        const auto from = row->getHandlePosition (c.pressHandle) + c.pressOffset;
        uitest::drag (*row, from, { from + c.drag / 2.0f, from + c.drag });

        const auto values = normalised ("amp");

        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (values[i], c.expected[i], 1.0e-4f) << suffixes[i];

        EXPECT_EQ (host.summary(), c.heard);
    }
}

// A row that goes mid-drag closes its gestures; a row that shows only its knobs has no
// handles to grab.
TEST_F (AdsrRowTest, NoGestureIsLeftOpenOrOpenedForNothing)
{
    setNormalised ("amp", { 0.2f, 0.3f, 0.5f, 0.4f });
    auto row = makeRow ("amp");
    row->timerCallback();
    uitest::HostRecorder host (processor);

    const auto from = row->getHandlePosition (2);
    row->mouseDown (uitest::mouseEvent (*row, from));
    row->mouseDrag (uitest::mouseEvent (*row, from.translated (0.0f, -12.0f), uitest::leftButton, 1, true, from));
    row.reset();
    EXPECT_EQ (host.summary(), "ampDecay:begin ampSustain:begin ampDecay:0.300 ampSustain:0.750 ampDecay:end ampSustain:end");

    // A press whose release went elsewhere (to a menu, say): the next press closes its gesture.
    host.clear();
    row = makeRow ("amp");
    row->timerCallback();
    const auto release = row->getHandlePosition (3);
    row->mouseDown (uitest::mouseEvent (*row, from));
    row->mouseDown (uitest::mouseEvent (*row, release));
    row->mouseUp (uitest::mouseEvent (*row, release));
    EXPECT_EQ (host.summary(), "ampDecay:begin ampSustain:begin ampDecay:end ampSustain:end ampRelease:begin ampRelease:end");

    host.clear();
    row = makeRow ("amp");
    row->setSize (280, 53); // the knobs only
    row->timerCallback();
    uitest::drag (*row, {}, { { 30.0f, 0.0f } });
    uitest::drag (*row, { 270.0f, 50.0f }, { { 200.0f, 50.0f } });
    EXPECT_EQ (host.summary(), "");
}

namespace
{
// An envelope of plain 0..1 parameters, so that handle positions come out exact.
std::unique_ptr<TestTreeProcessor> linearEnvelope (std::initializer_list<const char*> ids)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* id : ids)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id, juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
    return std::make_unique<TestTreeProcessor> (std::move (layout));
}
} // namespace

// A press exactly half way between two handles takes the later one.
TEST (AdsrRowTie, TieGoesToTheLaterHandle)
{
    auto processor = linearEnvelope ({ "envAttack", "envDecay", "envSustain", "envRelease" });
    auto& tree = processor->tree;
    // A + D + 1 + R = 2: the attack peak at x 98.75, the decay end 8.25 px to its right, both on top.
    const float start[] = { 0.6875f, 0.0625f, 1.0f, 0.25f };
    const char* const ids[] = { "envAttack", "envDecay", "envSustain", "envRelease" };
    for (int i = 0; i < 4; ++i)
        tree.getParameter (ids[i])->setValueNotifyingHost (start[i]);

    AdsrRow row (tree, ids[0], ids[1], ids[2], ids[3]);
    row.timerCallback();
    ASSERT_EQ (row.getHandlePosition (1), juce::Point<float> (98.75f, 8.0f));
    ASSERT_EQ (row.getHandlePosition (2), juce::Point<float> (107.0f, 8.0f));

    const juce::Point<float> between (102.875f, 8.0f);
    uitest::drag (row, between, { between.translated (26.4f, 0.0f) });
    EXPECT_FLOAT_EQ (tree.getParameter ("envAttack")->getValue(), 0.6875f);
    EXPECT_NEAR (tree.getParameter ("envDecay")->getValue(), 0.1625f, 1.0e-6f);
}

// An id that names no parameter: its knob stays unbound, its stage draws as 0 and its handle
// changes nothing.
TEST (AdsrRowMissing, MissingParameterIsDrawnAsZeroAndIgnored)
{
    auto processor = linearEnvelope ({ "envAttack", "envDecay", "envSustain" });
    AdsrRow row (processor->tree, "envAttack", "envDecay", "envSustain", "envRelease");
    row.timerCallback();

    EXPECT_EQ (row.getKnob (3).getMinimum(), 0.0);
    EXPECT_EQ (row.getKnob (3).getMaximum(), 10.0); // the slider's own range
    EXPECT_EQ (row.getHandlePosition (4).x, row.getHandlePosition (3).x);

    const auto from = row.getHandlePosition (4);
    uitest::drag (row, from, { from.translated (100.0f, 0.0f) });

    for (const auto* id : { "envAttack", "envDecay", "envSustain" })
        EXPECT_FLOAT_EQ (processor->tree.getParameter (id)->getValue(), 0.5f) << id;
}
