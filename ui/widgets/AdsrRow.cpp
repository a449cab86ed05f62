/*
 * Lays out and paints an envelope row in one of three modes chosen by its height, and lets handle
 * drags write the envelope parameters. The timer poll copies parameter values into shownValues,
 * and handlePoints, paint and the start of each drag read them from there, so the drawing follows
 * a drag only as often as the poll runs. A press picks the nearest handle, records the start point
 * and start values, and opens gestures. Each drag step sets values from those start values plus
 * the pointer's offset, and release or destruction closes the gestures.
 */
#include "ui/widgets/AdsrRow.h"

#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
// Below this height only the drawing shows; from knobsAndGraphHeight up the drawing sits
// above the knobs; in between only the knobs show.
constexpr int compactHeight = 52;
constexpr int knobsAndGraphHeight = 125;
// A press grabs a handle only when the pointer is within this many pixels of it.
constexpr float handleReach = 12.0f;

// Values drawn before the first poll.
constexpr float placeholderValues[4] = { 0.1f, 0.1f, 0.7f, 0.2f };
} // namespace

AdsrRow::AdsrRow (juce::AudioProcessorValueTreeState& tree, const juce::String& attackId, const juce::String& decayId,
                  const juce::String& sustainId, const juce::String& releaseId)
{
    // Index i means the same stage in ids, parameters, knobs, labels and values: 0 attack, 1
    // decay, 2 sustain, 3 release.
    const juce::String ids[4] = { attackId, decayId, sustainId, releaseId };

    for (size_t i = 0; i < 4; ++i)
    {
        parameters[i] = tree.getParameter (ids[i]);

        knobs[i] = std::make_unique<KnobWidget> (0, false, false);
        knobs[i]->setLabel (labels[i]);
        addAndMakeVisible (*knobs[i]);
        knobs[i]->attachToParameter (tree, ids[i]);
    }

    // The default height of 141 is at least 125, so both the drawing and the knobs show.
    setSize (280, 141);
}

AdsrRow::~AdsrRow()
{
    // A row destroyed mid-drag leaves no gesture open.
    endGestures();
}

void AdsrRow::setLabels (const juce::String& attack, const juce::String& decay,
                         const juce::String& sustain, const juce::String& release)
{
    labels = { attack, decay, sustain, release };

    for (size_t i = 0; i < 4; ++i)
        knobs[i]->setLabel (labels[i]);

    repaint();
}

void AdsrRow::setGraphHeightRange (int minimum, int maximum)
{
    minGraphHeight = minimum;
    maxGraphHeight = maximum;
    // Calls resized so the knobs move at once to fit the new graph height.
    resized();
    repaint();
}

int AdsrRow::graphHeightAboveKnobs() const
{
    // The knobs get 93 px; the drawing what is left, within its range and the row.
    const int available = juce::jmax (getHeight() - 16, 0);
    // At the default height of 141, available is 125 and wanted is 32, which is below the minimum,
    // so the drawing gets 48. At 200, available is 184 and wanted is 91, which is capped at 72.
    const int wanted = available - 93;
    // The outer jmin keeps the drawing inside the row even when the minimum is larger than the
    // space available.
    return juce::jmin (available, wanted < minGraphHeight ? minGraphHeight : juce::jmin (wanted, maxGraphHeight));
}

juce::Rectangle<float> AdsrRow::getGraphArea() const
{
    const int w = getWidth(), h = getHeight();

    // In compact mode the drawing fills the row, with 6 px margins at the sides and 4 px at the
    // top and bottom.
    if (h < compactHeight)
        return juce::Rectangle<int> (6, 4, juce::jmax (w - 12, 0), juce::jmax (h - 8, 0)).toFloat();

    // In the knobs-only band the area is empty, which handlePoints, paint and mouseDown all treat
    // as having no drawing.
    if (h < knobsAndGraphHeight)
        return {};

    return juce::Rectangle<int> (8, 8, juce::jmax (w - 16, 0), graphHeightAboveKnobs()).toFloat();
}

std::array<juce::Point<float>, 4> AdsrRow::handlePoints() const
{
    const auto area = getGraphArea();

    if (area.isEmpty())
        return {};

    float v[4];

    for (size_t i = 0; i < 4; ++i)
        v[i] = shownValues[i] < 0.0f ? placeholderValues[i] : shownValues[i];

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The sustain stretch is a fixed one unit of width. With the placeholders 0.1, 0.1, 0.7 and
    // 0.2 the total is 1.4, so attack takes about 7% of the width and sustain about 71%.
    const float total = v[0] + v[1] + 1.0f + v[3];

    const juce::Point<float> p1 (x + v[0] / total * w, y);
    // The sustain level sets the height: 0.7 puts p2 at 30% of the height below the top.
    const juce::Point<float> p2 (p1.x + v[1] / total * w, y + (1.0f - v[2]) * h);
    const juce::Point<float> p3 (p2.x + 1.0f / total * w, p2.y);
    // The release ends on the bottom edge, and the widths sum to total, so p4 lands at the
    // drawing's right edge.
    const juce::Point<float> p4 (p3.x + v[3] / total * w, y + h);
    return { p1, p2, p3, p4 };
}

juce::Point<float> AdsrRow::getHandlePosition (int handle) const
{
    // Handle numbers 1 to 4 map to points 0 to 3; none, or any other number, gives the origin.
    return handle >= attackPeak && handle <= releaseEnd ? handlePoints()[(size_t) handle - 1] : juce::Point<float>();
}

void AdsrRow::paint (juce::Graphics& g)
{
    g.setColour (palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    const int h = getHeight();

    // In the knobs-only band only the panel background is painted.
    if (h >= compactHeight && h < knobsAndGraphHeight)
        return;

    const auto area = getGraphArea();
    const auto points = handlePoints();

    juce::Path outline;
    // The outline starts at the bottom-left corner (level zero) and runs through the four handles
    // in order.
    outline.startNewSubPath (area.getBottomLeft());

    for (auto p : points)
        outline.lineTo (p);

    g.setColour (palette::accent);
    g.strokePath (outline, juce::PathStrokeType (1.5f));

    g.setColour (palette::modulation);

    for (auto p : points)
        g.fillEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f);
}

void AdsrRow::resized()
{
    const int w = getWidth(), h = getHeight();

    if (h < compactHeight)
    {
        for (auto& knob : knobs)
        {
            knob->setVisible (false);
            knob->setBounds ({});
        }

        return;
    }

    // In the knobs-only band the knobs take the full height.
    int knobsTop = 0, knobsHeight = h;

    if (h >= knobsAndGraphHeight)
    {
        const int available = h > 16 ? h - 16 : 0;
        const int graphHeight = graphHeightAboveKnobs();
        // The gap is at most 8. At the default height of 141: available 125, graph 48, gap 8, so
        // the knobs start at y 64 and are 69 tall.
        const int gap = juce::jmin (available - graphHeight, 8);
        knobsTop = 8 + graphHeight + gap;
        knobsHeight = available - graphHeight - gap;
    }

    const int availableWidth = w > 16 ? w - 16 : 0;
    // Each knob gets a quarter of the width inside the 8 px margins; for example, a width of 280
    // gives 264 / 4 = 66 px per knob.
    const int quarter = availableWidth / 4;
    int x = 8, used = 0;

    for (auto& knob : knobs)
    {
        const int knobWidth = juce::jmin (quarter, availableWidth - used);
        knob->setVisible (true);
        knob->setBounds (x, knobsTop, knobWidth, knobsHeight);
        x += knobWidth;
        used += knobWidth;
    }
}

void AdsrRow::mouseDown (const juce::MouseEvent& e)
{
    // Any gestures still open from an earlier press are closed first, so this row never nests two
    // gestures on a parameter.
    endGestures();
    dragHandle = none;

    // Without a drawing (only the knobs show) there is nothing to grab.
    if (getGraphArea().isEmpty())
        return;

    const auto points = handlePoints();
    float best = handleReach;

    // Only handles within reach count; a tie goes to the later handle.
    for (int handle = attackPeak; handle <= releaseEnd; ++handle)
    {
        const float distance = e.position.getDistanceFrom (points[(size_t) handle - 1]);

        // Comparing with <= against the running best lets a later handle at equal distance win.
        // Starting best at handleReach rejects anything farther than 12 px.
        if (distance <= best)
        {
            dragHandle = handle;
            best = distance;
        }
    }

    if (dragHandle == none)
        return;

    dragStart = e.position;

    for (size_t i = 0; i < 4; ++i)
        dragStartValues[i] = shownValues[i] >= 0.0f ? shownValues[i]
                           : parameters[i] != nullptr ? parameters[i]->getValue()
                                                      : 0.0f;

    // The parameters the handle moves, each in one gesture from press to release.
    switch (dragHandle)
    {
        case attackPeak: gestureParameters = { parameters[0], nullptr }; break;
        // The decay handle moves two parameters: decay horizontally and sustain vertically.
        case decayEnd:   gestureParameters = { parameters[1], parameters[2] }; break;
        default:         gestureParameters = { parameters[3], nullptr }; break;
    }

    for (auto* parameter : gestureParameters)
        if (parameter != nullptr)
            parameter->beginChangeGesture();
}

void AdsrRow::mouseDrag (const juce::MouseEvent& e)
{
    const auto area = getGraphArea();

    if (dragHandle == none || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // The offset is measured in units of the drawing width. For example, dragging 50 px right in a
    // 264 px drawing adds about 0.19 to the normalised value.
    const float dx = (e.position.x - dragStart.x) / juce::jmax (area.getWidth(), 1.0f);

    switch (dragHandle)
    {
        case attackPeak:
            setNormalised (0, dragStartValues[0] + dx);
            break;
        case decayEnd:
            setNormalised (1, dragStartValues[1] + dx);
            // Moving up raises sustain; screen y grows downward, so the start y minus the current
            // y is positive when moving up.
            setNormalised (2, dragStartValues[2] + (dragStart.y - e.position.y) / juce::jmax (area.getHeight(), 1.0f));
            break;
        default:
            setNormalised (3, dragStartValues[3] + dx);
            break;
    }
}

void AdsrRow::mouseUp (const juce::MouseEvent&)
{
    endGestures();
    dragHandle = none;
}

void AdsrRow::endGestures()
{
    // Takes each slot by reference so it can be reset to null, and a second call then ends
    // nothing.
    for (auto*& parameter : gestureParameters)
    {
        if (parameter != nullptr)
            parameter->endChangeGesture();

        parameter = nullptr;
    }
}

void AdsrRow::setNormalised (int index, float value)
{
    // Clamps to 0..1; a stage with no parameter is skipped.
    if (auto* parameter = parameters[(size_t) index])
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void AdsrRow::timerCallback()
{
    bool changed = false;

    for (size_t i = 0; i < 4; ++i)
    {
        // A missing parameter reads as 0, which still replaces the -1 sentinel, so the
        // placeholders show only until the first poll.
        const float value = parameters[i] != nullptr ? parameters[i]->getValue() : 0.0f;

        // Changes smaller than 0.00001 neither update the shown value nor trigger a repaint.
        if (std::abs (value - shownValues[i]) > 0.00001f)
        {
            shownValues[i] = value;
            changed = true;
        }
    }

    if (changed)
        repaint();
}
} // namespace quarvex::ui::widgets
