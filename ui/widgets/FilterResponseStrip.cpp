/*
 * Draws an approximate filter response on a log-frequency, decibel plot, plus a second curve at
 * the envelope-shifted cutoff and the envelope's stages as a dashed outline with handles.
 * refresh() polls the eight parameters into lastValues and rebuilds the cached curves only when
 * the filter values moved or resized() cleared them. paint() draws from those curves and values.
 * Dragging the large handle sets cutoff (x) and resonance (y); dragging an envelope handle moves
 * that stage vertically. Each drag runs inside host change gestures opened in mouseDown and closed
 * in mouseUp or the destructor.
 */
#include "ui/widgets/FilterResponseStrip.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/PlotPainting.h"

#include <cmath>
#include <limits>

namespace quarvex::ui::widgets
{
namespace
{
constexpr float lowestHz = 20.0f;
constexpr float highestHz = 20000.0f;
// The plot runs from -36 dB at the bottom to +12 dB at the top.
constexpr float bottomDb = -36.0f;
constexpr float rangeDb = 48.0f;
constexpr int curvePoints = 96;
constexpr int labelBand = 12;
constexpr float labelSpacing = 6.0f;
// Pixel radius within which a press grabs the cutoff handle, and the envelope handles' wider one.
constexpr float cutoffReach = 8.0f;
constexpr float envelopeReach = 12.0f;
// Pixels of vertical drag that move an envelope value across its whole 0..1 range.
constexpr float envelopeDragSpan = 200.0f;

// Same order as parameters and lastValues: the first four shape the curves, the last four the
// envelope.
const char* const parameterIds[] = { "filterCutoff", "filterReso", "filterEnvAmount", "filterModel",
                                     "filterAttack", "filterDecay", "filterSustain", "filterRelease" };

// Envelope values drawn for a parameter the tree does not have.
constexpr float missingEnvelopeValues[4] = { 0.1f, 0.2f, 0.6f, 0.3f };

float decibels (float gain)
{
    // Clamped to 1e-4 (-80 dB), so a gain of 0 never reaches log10(0).
    return 20.0f * std::log10 (juce::jmax (gain, 1.0e-4f));
}

// The curve's frequency i of curvePoints, 20 Hz .. 20 kHz evenly on a log axis.
float curveFrequency (int i)
{
    // 1000 is 20 kHz over 20 Hz: i = 0 gives 20 Hz, i = 95 gives 20 kHz, i = 48 about 656 Hz.
    return lowestHz * std::pow (1000.0f, (float) i / (float) (curvePoints - 1));
}
} // namespace

// Model 3 multiplies three notches, Gaussian in log frequency, at half, one and two times the
// cutoff. Every other model is a low-pass falling about 24 dB per octave well above the cutoff,
// plus a bump at the cutoff of resonance times a per-model peak. For example, model 1 at resonance
// 0.5 gives 2.5 + 0.707 at the cutoff, about +10 dB.
float filterResponseGain (float frequency, float cutoff, float resonance, int model) noexcept
{
    // The cutoff is held at 1 Hz or more, so the division never divides by zero.
    const float ratio = frequency / juce::jmax (cutoff, 1.0f);

    if (model == 3)
    {
        float gain = 1.0f;

        for (const float notch : { 0.5f, 1.0f, 2.0f })
        {
            const float distance = std::log (juce::jmax (ratio / notch, 1.0e-4f));
            // At a notch's centre the factor is 1 - (0.65 * resonance + 0.25): 0.75 at resonance
            // 0, 0.1 at resonance 1; higher resonance also narrows it.
            gain *= 1.0f - std::exp (-distance * distance * (6.5f * resonance + 3.5f)) * (0.65f * resonance + 0.25f);
        }

        return gain;
    }

    const float peak = model == 1 ? 5.0f : model == 2 ? 3.25f : 4.0f;
    const float distance = std::log (juce::jmax (ratio, 1.0e-4f));
    return std::exp (-distance * distance * 6.0f) * resonance * peak + 1.0f / std::sqrt (std::pow (ratio, 8.0f) + 1.0f);
}

//==============================================================================
FilterResponseStrip::FilterResponseStrip (juce::AudioProcessorValueTreeState& treeToUse)
    : tree (treeToUse)
{
    // -1 marks a value not read yet: normalised() then uses the live value, and the first refresh
    // counts every value as moved.
    lastValues.fill (-1.0f);

    for (size_t i = 0; i < numParameters; ++i)
        parameters[i] = tree.getParameter (parameterIds[i]);

    setSize (580, 100);
}

FilterResponseStrip::~FilterResponseStrip()
{
    // Ends a gesture still open when the strip is destroyed mid-drag.
    endGestures();
}

float FilterResponseStrip::normalised (int index) const
{
    const auto* parameter = parameters[(size_t) index];

    // Without the parameter, an envelope stage takes its missingEnvelopeValues entry and a filter
    // value 0.
    if (parameter == nullptr)
        return index >= attack ? missingEnvelopeValues[index - attack] : 0.0f;

    const float last = lastValues[(size_t) index];
    // The value refresh last saw keeps painting in step with the cached curves; before the first
    // refresh, the live value is used.
    return last >= 0.0f ? last : parameter->getValue();
}

float FilterResponseStrip::plainValue (int index) const
{
    const auto* parameter = parameters[(size_t) index];
    return parameter != nullptr ? parameter->convertFrom0to1 (normalised (index)) : 0.0f;
}

float FilterResponseStrip::xForFrequency (float hz) const noexcept
{
    // 20 Hz lies at the left edge, 20 kHz at the right and 632 Hz (their geometric middle) halfway
    // across; other frequencies are pinned to the edges.
    const float position = (std::log10 (hz) - std::log10 (lowestHz)) / (std::log10 (highestHz) - std::log10 (lowestHz));
    return (float) plot.getX() + (float) plot.getWidth() * juce::jlimit (0.0f, 1.0f, position);
}

float FilterResponseStrip::yForDecibels (float db) const noexcept
{
    const float height = (float) plot.getHeight();
    // 0 dB sits three quarters of the way up (36 of 48 dB); values beyond the range are pinned to
    // the edges.
    return (float) plot.getY() + height - height * juce::jlimit (0.0f, 1.0f, (db - bottomDb) / rangeDb);
}

juce::Point<float> FilterResponseStrip::getHandlePosition (int mode) const
{
    const float x = (float) plot.getX(), y = (float) plot.getY();
    const float w = (float) plot.getWidth(), h = (float) plot.getHeight();

    // The cutoff handle's x comes from the cutoff frequency, its y from resonance (0 at the
    // bottom, 1 at the top).
    if (mode == cutoffDrag)
        return { xForFrequency (plainValue (cutoff)), y + h - h * normalised (reso) };

    const float a = normalised (attack), d = normalised (decay), s = normalised (sustain), r = normalised (release);
    // The stages share the width in proportion to their values, sustain's hold counting as 1:
    // a=0.1, d=0.2, r=0.3 gives a total of 1.6, so attack ends at 1/16 of the width.
    const float total = a + d + 1.0f + r;

    const juce::Point<float> p1 (x + a / total * w, y);
    const juce::Point<float> p2 (p1.x + d / total * w, y + h * (1.0f - s));
    const juce::Point<float> p3 (p2.x + 1.0f / total * w, p2.y);
    const juce::Point<float> p4 (p3.x + r / total * w, y + h);

    switch (mode)
    {
        case attackDrag:  return p1;
        case decayDrag:   return p2;
        case sustainDrag: return p3;
        case releaseDrag: return p4;
        default:          return {};
    }
}

void FilterResponseStrip::buildCurve (juce::Path& path, float cutoffHz, float resonance, int modelIndex) const
{
    // Each of curvePoints frequencies gives one point: x on the log axis, y from the modelled gain
    // in dB.
    path = curveThrough (curvePoints, [&] (int i)
    {
        const float f = curveFrequency (i);
        return juce::Point<float> (xForFrequency (f), yForDecibels (decibels (filterResponseGain (f, cutoffHz, resonance, modelIndex))));
    });
}

void FilterResponseStrip::refresh()
{
    std::array<float, numParameters> values;

    // Normalised values, compared below with those of the last rebuild; a missing parameter reads
    // 0.
    for (size_t i = 0; i < numParameters; ++i)
        values[i] = parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f;

    // True when any value from index from to index to moved by 1e-5 or more.
    const auto moved = [&] (int from, int to)
    {
        for (int i = from; i <= to; ++i)
            if (std::abs (values[(size_t) i] - lastValues[(size_t) i]) >= 1.0e-5f)
                return true;

        return false;
    };

    // Curves cleared by resized() must be rebuilt even when nothing moved, unless the plot has no
    // room.
    const bool curvesMissing = ! plot.isEmpty() && (mainCurve.isEmpty() || envelopeCurve.isEmpty());
    const bool curvesStale = moved (cutoff, model) || curvesMissing;
    const bool envelopeStale = moved (attack, release);

    if (! curvesStale && ! envelopeStale)
        return;

    // Saved even when the plot is empty: once resized() gives it room, the cleared curves count as
    // missing and are built then.
    lastValues = values;

    if (curvesStale && ! plot.isEmpty())
    {
        const float cutoffHz = plainValue (cutoff);
        const float resonance = normalised (reso);
        const float amount = plainValue (envAmount);
        // Rounding the plain value of the model choice gives the index filterResponseGain switches
        // on.
        const int modelIndex = juce::roundToInt (plainValue (model));

        buildCurve (mainCurve, cutoffHz, resonance, modelIndex);
        // The cutoff is moved by amount/12 octaves, so an amount of 24 turns 1 kHz into 4 kHz; the
        // result stays inside 20 Hz..20 kHz.
        buildCurve (envelopeCurve, juce::jlimit (lowestHz, highestHz, cutoffHz * std::pow (2.0f, amount / 12.0f)),
                    resonance, modelIndex);
    }

    // Also repaints for envelope-only changes, since the outline is drawn from lastValues at paint
    // time.
    repaint();
}

void FilterResponseStrip::resized()
{
    const int w = getWidth(), h = getHeight();
    // An 8 px margin, with labelBand pixels under the plot for the labels: 580x100 gives a 564x72
    // plot at (8,8). A side of 16 px or less leaves an empty plot.
    const int plotHeight = h < 17 ? 0 : h - 16;
    plot = { 8, 8, w < 17 ? 0 : w - 16, plotHeight - juce::jmin (plotHeight, labelBand) };

    // The curves hold pixel positions for the old size; the next refresh rebuilds them.
    mainCurve.clear();
    envelopeCurve.clear();
}

void FilterResponseStrip::paint (juce::Graphics& g)
{
    paintPlotFrame (g, getWidth(), getHeight(), 4.0f);

    if (plot.isEmpty())
        return;

    const float left = (float) plot.getX(), right = (float) plot.getRight();

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plot);

        g.setColour (palette::line.withAlpha ((juce::uint8) 36));

        for (const float db : { -24.0f, -12.0f, 0.0f, 12.0f })
            g.drawLine (left, yForDecibels (db), right, yForDecibels (db), 1.0f);

        // Lines at 1..9 times each decade from 10 Hz, kept inside 20 Hz..20 kHz; 20 kHz is the
        // last (2 x 10000).
        for (float decade = 10.0f; decade <= 10000.0f; decade *= 10.0f)
        {
            for (int j = 1; j <= 9; ++j)
            {
                const float f = (float) j * decade;

                if (f < lowestHz || f > highestHz)
                    continue;

                // Decade lines and the two edges are drawn strongest, the 2x and 5x lines medium,
                // the rest faint.
                const bool strong = j == 1 || f == lowestHz || f == highestHz;
                const float alpha = strong ? 0.28f : (j == 2 || j == 5) ? 0.18f : 0.1f;
                g.setColour (palette::line.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)));
                g.fillRect ((float) juce::roundToInt (xForFrequency (f)), (float) plot.getY(), 1.0f, (float) plot.getHeight());
            }
        }
    }

    g.setFont (makeFont (FontRole::Label));
    g.setColour (palette::textMuted);

    // Each label centred under its frequency; one that would stick out of the strip starts (or
    // ends) at the plot's edge instead. From the right: a label that would come closer than
    // labelSpacing to the one drawn to its right is left out (on a narrow strip, "10k" next
    // to "20k").
    const auto labelFont = g.getCurrentFont();
    // Starts at the largest float, so the rightmost label, 20k, is always drawn.
    float nextLeft = std::numeric_limits<float>::max();
    const std::pair<const char*, float> labels[] { { "20", 20.0f }, { "100", 100.0f }, { "1k", 1000.0f },
                                                   { "10k", 10000.0f }, { "20k", 20000.0f } };

    for (auto it = std::rbegin (labels); it != std::rend (labels); ++it)
    {
        const auto [text, hz] = *it;
        // A 32-pixel box centred on the frequency's x, in the label band under the plot.
        const juce::Rectangle<int> box ((int) xForFrequency (hz) - 16, plot.getBottom(), 32, labelBand);
        const auto textWidth = labelFont.getStringWidthFloat (text);
        auto area = box;
        auto justification = juce::Justification::centred;
        auto left = (float) box.getCentreX() - textWidth / 2.0f;

        // Only a box sticking out of the component moves: 20 Hz lies at x = 8, its box starts at
        // -8, so the label starts at the plot's left.
        if (box.getX() < 0)
        {
            area = box.withX (plot.getX());
            justification = juce::Justification::centredLeft;
            left = (float) plot.getX();
        }
        else if (box.getRight() > getWidth())
        {
            area = box.withRightX (plot.getRight());
            justification = juce::Justification::centredRight;
            left = (float) plot.getRight() - textWidth;
        }

        if (left + textWidth + labelSpacing > nextLeft)
            continue;

        g.drawText (text, area, justification, false);
        nextLeft = left;
    }

    // Drawn only when the envelope amount is clearly nonzero; at 0 it would lie on the main curve.
    if (std::abs (plainValue (envAmount)) > 0.01f)
    {
        g.setColour (palette::modulation.withAlpha ((juce::uint8) 115));
        g.strokePath (envelopeCurve, juce::PathStrokeType (1.0f));
    }

    g.setColour (palette::accent);
    g.strokePath (mainCurve, juce::PathStrokeType (1.5f));

    // The envelope: dashed outline from the plot's bottom-left corner through its handles.
    juce::Path outline;
    outline.startNewSubPath ((float) plot.getX(), (float) plot.getBottom());

    for (int mode = attackDrag; mode <= releaseDrag; ++mode)
        outline.lineTo (getHandlePosition (mode));

    juce::Path dashed;
    const float dashes[] = { 4.0f, 3.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (palette::modulation.withAlpha ((juce::uint8) 217));
    g.fillPath (dashed);

    g.setColour (palette::modulation);

    for (int mode = attackDrag; mode <= releaseDrag; ++mode)
    {
        const auto p = getHandlePosition (mode);
        g.fillEllipse (p.x - 4.0f, p.y - 4.0f, 8.0f, 8.0f);
    }

    // The cutoff handle comes last, over the envelope handles.
    const auto handle = getHandlePosition (cutoffDrag);
    g.setColour (palette::accent);
    g.fillEllipse (handle.x - 6.0f, handle.y - 6.0f, 12.0f, 12.0f);
    g.setColour (palette::panel);
    g.drawEllipse (handle.x - 6.0f, handle.y - 6.0f, 12.0f, 12.0f, 2.0f);
}

void FilterResponseStrip::mouseDown (const juce::MouseEvent& e)
{
    // An open gesture is ended before a new one begins, so each begin has exactly one end.
    endGestures();
    dragMode = noDrag;
    dragStart = e.position;

    // The cutoff handle wins over any envelope handle within its reach.
    if (e.position.getDistanceFrom (getHandlePosition (cutoffDrag)) <= cutoffReach)
    {
        dragMode = cutoffDrag;
    }
    else
    {
        float best = envelopeReach;

        for (int mode = attackDrag; mode <= releaseDrag; ++mode)
        {
            const float distance = e.position.getDistanceFrom (getHandlePosition (mode));

            // The nearest within reach; an earlier handle wins a tie.
            if (distance <= envelopeReach && (dragMode == noDrag || distance < best))
            {
                dragMode = mode;
                best = distance;
            }
        }
    }

    if (dragMode == cutoffDrag)
    {
        // The cutoff handle drives two parameters, so both get a gesture.
        gestureParameters[0] = parameters[cutoff];
        gestureParameters[1] = parameters[reso];
    }
    else if (dragMode != noDrag)
    {
        // attackDrag..releaseDrag map onto attack..release in the same order.
        const int index = attack + (dragMode - attackDrag);
        // Saved so the drag moves the value relative to its value at the press.
        startEnvelopeValue = normalised (index);
        gestureParameters[0] = parameters[(size_t) index];
    }

    for (auto* parameter : gestureParameters)
        if (parameter != nullptr)
            parameter->beginChangeGesture();
}

void FilterResponseStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == noDrag || plot.isEmpty())
        return;

    if (dragMode == cutoffDrag)
    {
        if (auto* parameter = parameters[cutoff])
        {
            // x maps back onto the log axis as in xForFrequency, then is clamped to the
            // parameter's range: the middle of the plot gives about 632 Hz.
            const float position = juce::jlimit (0.0f, 1.0f, (e.position.x - (float) plot.getX()) / (float) juce::jmax (plot.getWidth(), 1));
            const auto& range = parameter->getNormalisableRange();
            const float hz = juce::jlimit (range.start, range.end, lowestHz * std::pow (1000.0f, position));
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (hz));
        }

        if (auto* parameter = parameters[reso])
            parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, 1.0f - (e.position.y - (float) plot.getY()) / (float) plot.getHeight()));

        return;
    }

    // Only vertical travel counts, and up raises the value: 50 px up from 0.2 gives 0.45, clamped
    // to 0..1.
    if (auto* parameter = parameters[(size_t) (attack + (dragMode - attackDrag))])
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, startEnvelopeValue + (dragStart.y - e.position.y) / envelopeDragSpan));
}

void FilterResponseStrip::mouseUp (const juce::MouseEvent&)
{
    endGestures();
    dragMode = noDrag;
}

void FilterResponseStrip::endGestures()
{
    for (auto*& parameter : gestureParameters)
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();

        // Cleared so a later call, from mouseUp or the destructor, never ends the same gesture
        // twice.
        parameter = nullptr;
    }
}
} // namespace quarvex::ui::widgets
