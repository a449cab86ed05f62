/*
 * Draws the LFO card's moving wave and turns drags on it into rate and depth changes. The
 * constructor looks up the five parameters once by id; every later read goes through those
 * pointers, and a missing one falls back to a fixed value. Each display tick advances previewPhase
 * by rate times the clamped elapsed time and repaints only when currentPicture differs from the
 * one last shown, and paint draws that same picture. A drag opens gestures on rate and depth in
 * mouseDown and closes both in endDrag, which mouseUp, the next press and the destructor call.
 */
#include "ui/widgets/LfoPreviewStrip.h"

#include "engine/Lfo.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/PlotPainting.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
// The phase wraps at the length of the held-value table, so the stepped shape carries on without a
// jump across the wrap.
constexpr float wrapCycles = 16.0f;
constexpr int curvePoints = 256;
// Pixels of drag per full normalised range: 24 px to the right raises the rate by 0.1.
constexpr float rateDragSpan = 240.0f;
constexpr float depthDragSpan = 200.0f;
constexpr float faintDepth = 0.02f;

// Order matches the Index enum (rate, depth, shape, sync, syncBpm); the constructor fills
// parameters by position.
const char* const parameterIds[] = { "lfo1Rate", "lfo1Depth", "lfo1Shape", "lfo1Sync", "lfoSyncBpm" };

// One held value per cycle of the preview's 16-cycle loop: random from a fixed seed, each at
// least 0.3 away from the one before it (around the loop too), so that every step shows.
const std::array<float, 16>& heldValues()
{
    // The lambda runs once, on first use; every later call returns the same table.
    static const std::array<float, 16> values = []
    {
        std::array<float, 16> made {};
        juce::Random random (0x5eed1f0);
        const auto farFrom = [] (float a, float b) { return std::abs (a - b) >= 0.3f; };

        for (size_t i = 0; i < made.size(); ++i)
        {
            // nextFloat gives 0..1, so 2x - 1 spans -1..1; an entry is redrawn until both distance
            // checks pass.
            do
                made[i] = 2.0f * random.nextFloat() - 1.0f;
            while ((i > 0 && ! farFrom (made[i], made[i - 1])) || (i + 1 == made.size() && ! farFrom (made[i], made[0])));
        }

        return made;
    }();

    return values;
}
} // namespace

float lfoPreviewShape (int shape, float phase) noexcept
{
    // floor rather than truncation, so negative phases land in the right cycle: phase -0.25 gives
    // cycle -1 and p 0.75.
    const float cycle = std::floor (phase);
    const float p = phase - cycle;

    // Out-of-range indices clamp, so 7 draws sample-and-hold and -1 draws the sine.
    switch (juce::jlimit (0, 3, shape))
    {
        // p 0 gives -1, p 0.25 gives 0, p 0.5 gives +1, p 0.75 gives 0.
        case 1: return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case 2: return p < 0.5f ? 1.0f : -1.0f;
        case 3:
        {
            const auto& held = heldValues();
            const int n = (int) held.size();
            // The double modulo keeps the index in 0..15 for negative cycles: cycle -1 gives ((-1
            // % 16) + 16) % 16 = 15.
            return held[(size_t) ((((int) cycle % n) + n) % n)];
        }
        default: return std::sin (juce::MathConstants<float>::twoPi * p);
    }
}

LfoPreviewStrip::LfoPreviewStrip (juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < numParameters; ++i)
        parameters[i] = tree.getParameter (parameterIds[i]);

    setSize (280, 70);
}

LfoPreviewStrip::~LfoPreviewStrip()
{
    endDrag();
}

float LfoPreviewStrip::previewRate() const
{
    const auto* rateParameter = parameters[rate];
    // Free rate in Hz from the denormalised parameter; 1 Hz when it is missing.
    float hz = rateParameter != nullptr ? rateParameter->convertFrom0to1 (rateParameter->getValue()) : 1.0f;

    // Sync counts as on only when its plain value rounds to 1.
    if (const auto* syncParameter = parameters[sync];
        syncParameter != nullptr && juce::roundToInt (syncParameter->convertFrom0to1 (syncParameter->getValue())) == 1)
    {
        const auto* bpmParameter = parameters[syncBpm];
        const float tempo = bpmParameter != nullptr ? bpmParameter->convertFrom0to1 (bpmParameter->getValue()) : 120.0f;
        const float beats = rateParameter != nullptr ? syncDivisionBeats (rateParameter->getValue()) : 0.5f;
        // At tempo 120 and a division of 0.5 beats, hz = 120 / 60 / 0.5 = 4; a division of 0 or
        // less stops the scroll.
        hz = beats > 0.0f ? tempo / 60.0f / beats : 0.0f;
    }

    return hz;
}

LfoPreviewStrip::Picture LfoPreviewStrip::currentPicture() const
{
    const auto* shapeParameter = parameters[shape];
    const int shapeIndex = shapeParameter != nullptr ? juce::roundToInt (shapeParameter->convertFrom0to1 (shapeParameter->getValue())) : 0;
    const float depthValue = parameters[depth] != nullptr ? parameters[depth]->getValue() : 0.5f;
    // A faint picture uses a fixed amplitude of 0.22, so the placeholder stays visible however
    // small the depth is.
    const bool faint = depthValue < faintDepth;

    // An LFO at no depth moves nothing: its placeholder stands still.
    return { shapeIndex, faint ? 0.22f : depthValue, faint, faint ? 0.0f : previewPhase };
}

void LfoPreviewStrip::setClock (Clock newClock)
{
    clock = std::move (newClock);
    // Restarting from the new clock's present keeps the first tick from measuring across two
    // different clocks.
    lastTickSeconds = clock();
}

void LfoPreviewStrip::timerCallback()
{
    const double now = clock();
    // The lower bound of 0 keeps a clock that reads earlier from running the preview backwards;
    // after a 2 s stall only 0.1 s counts.
    const double elapsed = juce::jlimit (0.0, longestStepSeconds, now - lastTickSeconds);
    lastTickSeconds = now;

    previewPhase = std::fmod (previewPhase + (float) ((double) previewRate() * elapsed), wrapCycles);

    // Repainted only when the picture changes, so an idle editor draws nothing here.
    if (const auto now = currentPicture(); now != shown)
    {
        // Keeping what was shown is what lets the next tick skip the repaint.
        shown = now;
        repaint();
    }
}

void LfoPreviewStrip::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    paintPlotFrame (g, getWidth(), getHeight(), 4.0f);

    const float plotWidth = juce::jmax (w - 16.0f, 0.0f);

    // A strip 16 px wide or narrower leaves no room for the plot.
    if (plotWidth <= 0.0f)
        return;

    const float plotHeight = juce::jmax (h - 16.0f, 0.0f);
    // Middle of the inner plot, below the 8 px top margin.
    const float centre = plotHeight / 2.0f + 8.0f;

    const auto picture = currentPicture();
    const int shapeIndex = picture.shape;
    const bool faint = picture.faint;
    const float amplitude = picture.amplitude;

    g.setColour (palette::line.withAlpha ((juce::uint8) 46));
    g.drawLine (8.0f, centre, 8.0f + plotWidth, centre, 1.0f);

    const auto curve = curveThrough (curvePoints, [&] (int i)
    {
        // 256 samples cover two cycles from the picture's phase; at amplitude 1 the curve reaches
        // 0.4 of the plot height, and y is subtracted so positive values rise.
        const float along = (float) i / (float) (curvePoints - 1);
        return juce::Point<float> (8.0f + plotWidth * along,
                                   centre - amplitude * lfoPreviewShape (shapeIndex, picture.phase + 2.0f * along) * 0.4f * plotHeight);
    });

    const auto colour = matrix::sourceColourForTag ("lfo1");
    g.setColour (faint ? colour.withAlpha ((juce::uint8) 87) : colour);
    g.strokePath (curve, juce::PathStrokeType (faint ? 1.0f : 1.5f));
}

void LfoPreviewStrip::mouseDown (const juce::MouseEvent& e)
{
    // Closes any gesture still open, so a press never nests a second pair of gestures.
    endDrag();

    // Without both parameters dragging stays false, so mouseDrag and endDrag do nothing.
    if (parameters[rate] == nullptr || parameters[depth] == nullptr)
        return;

    dragging = true;
    dragStart = e.getPosition();
    startRate = parameters[rate]->getValue();
    startDepth = parameters[depth]->getValue();
    parameters[rate]->beginChangeGesture();
    parameters[depth]->beginChangeGesture();
}

void LfoPreviewStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto at = e.getPosition();
    // Measured from the press, not the previous event: from a start rate of 0.5, 60 px to the
    // right gives 0.75; results clamp to 0..1.
    parameters[rate]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, startRate + (float) (at.x - dragStart.x) / rateDragSpan));
    // Screen y grows downwards, so the start minus the current position makes an upward move raise
    // the depth.
    parameters[depth]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, startDepth + (float) (dragStart.y - at.y) / depthDragSpan));
}

void LfoPreviewStrip::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void LfoPreviewStrip::endDrag()
{
    if (! dragging)
        return;

    // The dragging flag guards both ends, so each pair of gestures begun in mouseDown is ended
    // once.
    dragging = false;
    parameters[rate]->endChangeGesture();
    parameters[depth]->endChangeGesture();
}
} // namespace quarvex::ui::widgets
