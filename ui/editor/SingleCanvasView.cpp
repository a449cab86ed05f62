/*
 * Builds the canvas from the processor: each card is constructed with the processor, its parameter
 * tree or both, then added and shown, and after that only resized touches them. resized splits the
 * width inside the side margins into a fixed-height first row and a second row below a gap. It
 * gives each card a share of that width with a floor, and hands each row to layOutRow, whose last
 * card takes whatever is left.
 */
#include "ui/editor/SingleCanvasView.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace quarvex::ui::views
{
namespace
{
constexpr int margin = 8;
constexpr int gap = 8;
constexpr int firstRowHeight = 276;

// A float product rounded to the nearest whole number, ties to even.
int share (double fraction, int width)
{
    return (int) std::nearbyint (fraction * (double) width);
}

// Lays the cards out left to right from the row's left edge with gaps between them: each
// takes its width (the last one the rest), clamped to what is left of the row.
void layOutRow (juce::Rectangle<int> row, std::initializer_list<std::pair<juce::Component*, int>> cards)
{
    size_t index = 0;

    for (const auto& [card, width] : cards)
    {
        // index is incremented before the comparison, so last is true only on the final pair, and
        // that card's listed width is ignored (noiseStrip and lfoCard pass 0).
        const bool last = ++index == cards.size();
        // The clamp stops a card from claiming more than remains, so on a narrow row the cards
        // past the point where the row runs out get zero width.
        card->setBounds (row.removeFromLeft (last ? row.getWidth() : juce::jlimit (0, row.getWidth(), width)));

        if (! last)
            row.removeFromLeft (juce::jmin (gap, row.getWidth()));
    }
}
} // namespace

SingleCanvasView::SingleCanvasView (QuarvexAudioProcessor& processor)
    : osc1Card (processor, 1),
      osc2Card (processor, 2),
      detuneBar (processor.parameters),
      subStrip (processor.parameters),
      noiseStrip (processor.parameters),
      filterPanel (processor.parameters, processor),
      driveCard (processor.parameters, processor),
      lfoCard (processor.parameters, processor)
{
    for (auto* card : std::initializer_list<juce::Component*> { &osc1Card, &osc2Card, &detuneBar, &subStrip, &noiseStrip,
                                                                &filterPanel, &driveCard, &lfoCard })
        addAndMakeVisible (card);
}

SingleCanvasView::~SingleCanvasView() = default;

void SingleCanvasView::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void SingleCanvasView::resized()
{
    const int width = getWidth(), height = getHeight();

    if (width <= 0 || height <= 0)
        return;

    const int w = juce::jmax (width - 2 * margin, 0);
    auto rows = juce::Rectangle<int> (margin, 0, w, height);
    // A view shorter than firstRowHeight gives row 1 all of its height and leaves row 2 empty.
    const auto row1 = rows.removeFromTop (juce::jmin (firstRowHeight, height));
    rows.removeFromTop (juce::jmin (gap, rows.getHeight()));
    const auto row2 = rows;

    // Example with w = 1000: detune = max(56, 60) = 60, sub = max(132, 160) = 160, noise =
    // max(148, 180) = 180, and osc = max(236, (1000 - 180 - 160 - 60 - 32) / 2) = 284; the 32 is
    // the row's four gaps, and the noise strip ends up with exactly 180.
    const int detune = juce::jmax (56, share (0.06, w));
    const int sub = juce::jmax (132, share (0.16, w));
    const int noiseShare = juce::jmax (148, share (0.18, w));
    const int osc = juce::jmax (236, (w - noiseShare - sub - detune - 32) / 2);
    layOutRow (row1, { { &osc1Card, osc }, { &detuneBar, detune }, { &osc2Card, osc }, { &subStrip, sub }, { &noiseStrip, 0 } });

    // With w = 1000: drive = 180, lfo = max(276, 320) = 320, filter = max(360, 1000 - 320 - 180 -
    // 16) = 484; the 16 is the two gaps, and the LFO card gets the remaining 320.
    const int drive = juce::jmax (176, share (0.18, w));
    const int lfoShare = juce::jmax (276, share (0.32, w));
    const int filter = juce::jmax (360, w - lfoShare - drive - 16);
    layOutRow (row2, { { &filterPanel, filter }, { &driveCard, drive }, { &lfoCard, 0 } });
}
} // namespace quarvex::ui::views
