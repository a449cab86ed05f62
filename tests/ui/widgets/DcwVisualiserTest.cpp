#include "ui/widgets/DcwVisualiser.h"
#include "engine/WaveShape.h"
#include "ui/lookandfeel/Palette.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using quarvex::ui::widgets::DcwVisualiser;

namespace
{
// The highlighted curve: bright green with little blue (the reference curve is grey-blue).
bool isShapedInk (juce::Colour c)
{
    return c.getGreen() > 100 && c.getBlue() < 60;
}

bool shapedInkNear (const juce::Image& image, int x, float y, int tolerance = 2)
{
    for (int row = juce::roundToInt (y) - tolerance; row <= juce::roundToInt (y) + tolerance; ++row)
        if (row >= 0 && row < image.getHeight() && isShapedInk (image.getPixelAt (x, row)))
            return true;

    return false;
}

// The dim reference curve: grey with a little blue (the centre line is the same hue but darker).
bool isReferenceInk (juce::Colour c)
{
    return c.getBlue() > 70 && c.getBlue() >= c.getRed() && std::abs ((int) c.getGreen() - (int) c.getBlue()) < 30;
}

bool referenceInkNear (const juce::Image& image, int x, float y, int tolerance = 2)
{
    for (int row = juce::roundToInt (y) - tolerance; row <= juce::roundToInt (y) + tolerance; ++row)
        if (row >= 0 && row < image.getHeight() && isReferenceInk (image.getPixelAt (x, row)))
            return true;

    return false;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

struct DcwVisualiserTest : ::testing::Test
{
    void setOscillator (int oscillator, int wave, float depth)
    {
        const auto prefix = "osc" + juce::String (oscillator);
        auto* waveParameter = processor.parameters.getParameter (prefix + "Wave");
        waveParameter->setValueNotifyingHost (waveParameter->convertTo0to1 ((float) wave));
        auto* depthParameter = processor.parameters.getParameter (prefix + "DcwDepth");
        depthParameter->setValueNotifyingHost (depthParameter->convertTo0to1 (depth));
    }

    // A visualiser large enough to read the curve from its pixels, after its first poll.
    std::unique_ptr<DcwVisualiser> makeVisualiser (int oscillator, int width = 264, int height = 136)
    {
        auto v = std::make_unique<DcwVisualiser> (processor.parameters, oscillator);
        v->setSize (width, height);
        v->refresh();
        return v;
    }

    juce::Image paintVisualiser (int oscillator, int wave, float depth)
    {
        setOscillator (oscillator, wave, depth);
        auto v = makeVisualiser (oscillator);
        return uitest::paintComponent (*v);
    }

    QuarvexAudioProcessor processor;
};
} // namespace

// Each visualiser draws its own oscillator's wave at its own DCW depth, from the engine's wave
// function: 128 points over the plot, 0.85 of the half-height for a full swing; under it the
// dim reference is the same wave undistorted (DCW 0), whatever the depth.
TEST_F (DcwVisualiserTest, CurveFollowsItsOscillatorsWaveAndDepth)
{
    int referencePointsSeen = 0;

    struct Case { int wave1; float depth1; int wave2; float depth2; };
    const Case cases[] {
        { waveSaw, 1.0f, waveHalfSine, 0.6f },
        { waveSquare, 0.3f, waveResSaw, 0.9f },
        { wavePulse, 0.8f, waveSinePulse, 0.0f },
        { waveResTriangle, 0.5f, waveResTrapezoid, 0.7f },
        { wavePwm, 0.4f, waveSaw, 0.0f },
    };

    for (const auto& c : cases)
    {
        setOscillator (1, c.wave1, c.depth1);
        setOscillator (2, c.wave2, c.depth2);

        for (const int oscillator : { 1, 2 })
        {
            SCOPED_TRACE ("osc " + juce::String (oscillator) + ", wave " + juce::String (oscillator == 1 ? c.wave1 : c.wave2));
            const int wave = oscillator == 1 ? c.wave1 : c.wave2;
            const float depth = oscillator == 1 ? c.depth1 : c.depth2;
            auto v = makeVisualiser (oscillator);
            EXPECT_EQ (v->getOscillator(), oscillator);
            const auto image = uitest::paintComponent (*v);

            // Plot 256 x 128 from (4, 4), centre line at y 68.
            for (int i = 4; i < DcwVisualiser::numPoints; i += 8)
            {
                const float value = juce::jlimit (-1.0f, 1.0f, waveShape (wave, (float) i / 128.0f, depth, kResonanceRatio));
                const int x = juce::roundToInt (4.0f + 256.0f * (float) i / 127.0f);
                const float y = 68.0f - value * 64.0f * 0.85f;
                EXPECT_TRUE (shapedInkNear (image, x, y)) << "point " << i << " at " << x << ", " << y;

                // The reference where the shaped curve and the centre line leave it uncovered.
                const float reference = juce::jlimit (-1.0f, 1.0f, waveShape (wave, (float) i / 128.0f, 0.0f, kResonanceRatio));
                const float referenceY = 68.0f - reference * 64.0f * 0.85f;

                if (! shapedInkNear (image, x, referenceY, 4) && std::abs (referenceY - 68.0f) > 4.0f)
                {
                    EXPECT_TRUE (referenceInkNear (image, x, referenceY)) << "reference point " << i << " at " << x << ", " << referenceY;
                    ++referencePointsSeen;
                }
            }
        }
    }

    EXPECT_GT (referencePointsSeen, 20);
}

// A depth move of 0.005 or more redraws at the next poll, a smaller one does not.
TEST_F (DcwVisualiserTest, RedrawsFromADepthChangeOfFiveThousandths)
{
    struct Case { float from, to; bool redraws; };
    const Case cases[] {
        { 0.5f, 0.504f, false },
        { 0.5f, 0.505f, true },
        { 0.5f, 0.496f, false },
        { 0.5f, 0.495f, true },
        { 0.7f, 0.705f, true },
        { 0.25f, 0.255f, true },
        { 0.2f, 0.9f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from, 3) + " to " + juce::String (c.to, 3));
        const auto atFrom = paintVisualiser (1, waveSaw, c.from);
        const auto atTo = paintVisualiser (1, waveSaw, c.to);
        ASSERT_FALSE (sameImage (atFrom, atTo)); // the two depths look different

        setOscillator (1, waveSaw, c.from);
        auto v = makeVisualiser (1);
        setOscillator (1, waveSaw, c.to);
        v->refresh();
        const auto shown = uitest::paintComponent (*v);
        EXPECT_TRUE (sameImage (shown, c.redraws ? atTo : atFrom));
    }
}

// A new wave redraws at the next poll even when the depth stays put.
TEST_F (DcwVisualiserTest, WaveSwitchRedraws)
{
    const auto square = paintVisualiser (2, waveSquare, 0.6f);
    setOscillator (2, waveSaw, 0.6f);
    auto v = makeVisualiser (2);
    setOscillator (2, waveSquare, 0.6f);
    v->refresh();
    EXPECT_TRUE (sameImage (uitest::paintComponent (*v), square));
}

// At the default 96 x 56 the plot is 88 x 48, the centre line at y 28, and a full swing
// reaches 20.4 px above and below it.
TEST_F (DcwVisualiserTest, DefaultSizeGeometry)
{
    setOscillator (1, waveSaw, 0.0f); // a plain cosine, +1 at the start and -1 half way
    auto v = std::make_unique<DcwVisualiser> (processor.parameters, 1);
    ASSERT_EQ (v->getWidth(), 96);
    ASSERT_EQ (v->getHeight(), 56);
    v->refresh();
    const auto image = uitest::paintComponent (*v);

    int top = image.getHeight(), bottom = -1, left = image.getWidth(), right = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isShapedInk (image.getPixelAt (x, y)))
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
                left = std::min (left, x);
                right = std::max (right, x);
            }

    EXPECT_NEAR (top, 28.0f - 20.4f, 1.5f);
    EXPECT_NEAR (bottom, 28.0f + 20.4f, 1.5f);
    EXPECT_NEAR (left, 4, 1);
    EXPECT_NEAR (right, 91, 1);

    // The centre line crosses the plot (a 1 px line on y 28 shades rows 27 and 28).
    EXPECT_EQ (uitest::countInk (image, { 30, 27, 30, 2 }, quarvex::ui::palette::plotBackground, 10), 60);
    EXPECT_EQ (uitest::countInk (image, { 30, 24, 30, 2 }, quarvex::ui::palette::plotBackground, 10), 0);
}
