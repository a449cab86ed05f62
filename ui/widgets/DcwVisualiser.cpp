/*
 * Plots one oscillator's waveform twice: once plain and once shaped by its DCW depth, using two
 * parameters found by name. refresh reads the wave choice and the raw depth. It recomputes both
 * curves and repaints only when the wave has changed, or the depth has moved by at least
 * redrawStep since the last recompute. paint only draws the cached curves.
 */
#include "ui/widgets/DcwVisualiser.h"

#include "engine/WaveShape.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/PlotPainting.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
constexpr float inset = 4.0f;
// The fraction of half the plot height that a full-scale sample reaches, leaving a margin above
// and below.
constexpr float swing = 0.85f;

// A depth move of `step` counts as reaching it even when the two values, as floats, lie a hair
// less than `step` apart (0.505f - 0.5f is 0.00499999f).
bool movedBy (float from, float to, float step)
{
    return std::abs (to - from) >= step - 1.0e-6f;
}
} // namespace

DcwVisualiser::DcwVisualiser (juce::AudioProcessorValueTreeState& tree, int oscillatorNumber)
    : oscillator (oscillatorNumber),
      referenceCurve ((size_t) numPoints, 0.0f),
      shapedCurve ((size_t) numPoints, 0.0f)
{
    // Parameter ids are built from the oscillator number; for 2 they are "osc2Wave" and
    // "osc2DcwDepth".
    const auto prefix = "osc" + juce::String (oscillator);
    // The dynamic_cast gives null when the parameter is missing or is not a choice, and refresh
    // then does nothing.
    waveParameter = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (prefix + "Wave"));
    depthValue = tree.getRawParameterValue (prefix + "DcwDepth");

    setOpaque (false);
    setSize (96, 56);
}

DcwVisualiser::~DcwVisualiser()
{
}

void DcwVisualiser::refresh()
{
    if (waveParameter == nullptr || depthValue == nullptr)
        return;

    const int wave = waveParameter->getIndex();
    const float depth = depthValue->load();

    if (wave == lastWave && ! movedBy (lastDepth, depth, redrawStep))
        return;

    lastWave = wave;
    // lastDepth holds the depth last drawn, not the last one read, so small drifts add up until
    // together they reach the step.
    lastDepth = depth;
    // The wave index is clamped to 0..8 before it is passed to waveShape.
    const int w = juce::jlimit (0, 8, wave);

    for (int i = 0; i < numPoints; ++i)
    {
        // Phase runs from 0 up to (numPoints - 1) / numPoints and never reaches 1, while paint
        // spreads the points across the full width.
        const float phase = (float) i / (float) numPoints;
        // The reference curve is the same wave at depth 0.
        referenceCurve[(size_t) i] = waveShape (w, phase, 0.0f, kResonanceRatio);
        shapedCurve[(size_t) i] = waveShape (w, phase, depth, kResonanceRatio);
    }

    repaint();
}

void DcwVisualiser::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    paintPlotFrame (g, getWidth(), getHeight(), 2.0f);

    const float plotWidth = juce::jmax (w - 2.0f * inset, 0.0f);
    const float plotHeight = juce::jmax (h - 2.0f * inset, 0.0f);

    // When the plot is smaller than 4 px in either direction, only the frame is drawn.
    if (plotWidth < 4.0f || plotHeight < 4.0f)
        return;

    const float centre = plotHeight / 2.0f + inset;

    const auto curvePath = [&] (const std::vector<float>& values)
    {
        return curveThrough (numPoints, [&] (int i)
        {
            // Samples are clamped to -1..1, and y grows downward, so positive values plot above
            // the centre. At a height of 56 the plot is 48 tall with its centre at 28, and a
            // sample of 1 lands at 28 - 24 * 0.85 = 7.6.
            return juce::Point<float> (inset + plotWidth * (float) i / (float) (numPoints - 1),
                                       centre - juce::jlimit (-1.0f, 1.0f, values[(size_t) i]) * plotHeight / 2.0f * swing);
        });
    };

    g.setColour (palette::textMuted);
    g.strokePath (curvePath (referenceCurve), juce::PathStrokeType (1.0f));
    g.setColour (palette::accent);
    g.strokePath (curvePath (shapedCurve), juce::PathStrokeType (1.5f));

    g.setColour (palette::line);
    // The centre line is drawn last, on top of both curves.
    g.drawLine (inset, centre, inset + plotWidth, centre, 1.0f);
}
} // namespace quarvex::ui::widgets
