/*
 * Builds one oscillator's card from the processor's parameters, forming each per-oscillator
 * parameter ID as "osc" plus the index, such as osc1Wave or osc2DcwDepth. It holds the wave row,
 * the DCW envelope row and display, and three knobs: DCW and VOLUME are attached to this
 * oscillator's parameters, and DRIFT to the shared oscDrift. refreshWaveCells and selectWave
 * forward straight to the wave row. resized lays the parts out top-down with a CardSlicer and
 * splits the bottom row between the display and the knobs.
 */
#include "ui/cards/OscCard.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/matrix/KnobWiring.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/cards/CardLayout.h"

namespace quarvex::ui::widgets
{
namespace
{
constexpr int headerHeight = 18;
constexpr int headerGap = 8;
constexpr int waveRowHeight = 28;
constexpr int sectionGap = 8;
constexpr int captionWidth = 72;
constexpr int knobGap = 8;

// The DCW envelope's drawing range above its knobs, for rows tall enough to show it.
constexpr int envelopeGraphMin = 58;
constexpr int envelopeGraphMax = 92;

// Modulation destinations of oscillator 1; oscillator 2's follow them.
constexpr int dcwDestination = 4;
constexpr int levelDestination = 8;
constexpr int driftDestination = 16;
} // namespace

OscCard::OscCard (QuarvexAudioProcessor& processor, int oscillatorIndex)
    : tree (processor.parameters),
      oscillator (oscillatorIndex),
      prefix ("osc" + juce::String (oscillatorIndex)),
      dcwDisplay (processor.parameters, oscillatorIndex),
      waveRow (processor.parameters, prefix + "Wave"),
      envelopeRow (processor.parameters, prefix + "DcwAttack", prefix + "DcwDecay", prefix + "DcwSustain", prefix + "DcwRelease")
{
    addAndMakeVisible (dcwDisplay);

    waveRow.setCellsPerRow (WaveRow::numCells);
    addAndMakeVisible (waveRow);

    envelopeRow.setLabels ("A", "D", "S", "R");
    envelopeRow.setGraphHeightRange (envelopeGraphMin, envelopeGraphMax);
    addAndMakeVisible (envelopeRow);

    // Oscillator 2's destinations are oscillator 1's plus one (DCW goes from 4 to 5, level from 8
    // to 9). Any other index, 1 included, gets oscillator 1's destinations. Drift has one shared
    // destination and takes no offset.
    const int offset = oscillator == 2 ? 1 : 0;
    const auto dcwId = prefix + "DcwDepth";
    dcwKnob.setLabel ("DCW");
    dcwKnob.setValueFormatter ([dcwId] (double v) { return formatParameterValue (dcwId, v); });
    dcwKnob.setTooltipText ("Phase distortion amount for this oscillator.");
    addAndMakeVisible (dcwKnob);
    dcwAttachment = attachSliderToParameter (tree, dcwId, dcwKnob);
    matrix::wireKnob (dcwKnob, processor, dcwId, dcwDestination + offset);

    volumeKnob.setLabel ("VOLUME");
    volumeKnob.setTooltipText ("Oscillator level into the main filter.");
    addAndMakeVisible (volumeKnob);
    volumeAttachment = attachSliderToParameter (tree, prefix + "Level", volumeKnob);
    matrix::wireKnob (volumeKnob, processor, prefix + "Level", levelDestination + offset);

    driftKnob.setLabel ("DRIFT");
    driftKnob.setValueFormatter ([] (double v) { return formatParameterValue ("oscDrift", v); });
    driftKnob.setTooltipText ("Shared drift amount for both oscillators.");
    addAndMakeVisible (driftKnob);
    driftAttachment = attachSliderToParameter (tree, "oscDrift", driftKnob);
    matrix::wireKnob (driftKnob, processor, "oscDrift", driftDestination);

    refreshWaveCells();
}

OscCard::~OscCard()
{
    driftAttachment.reset();
    volumeAttachment.reset();
    dcwAttachment.reset();
}

void OscCard::refreshWaveCells()
{
    waveRow.refreshWaveCells();
}

void OscCard::selectWave (int waveIndex)
{
    waveRow.selectWave (waveIndex);
}

void OscCard::resized()
{
    // From the top: header, the wave cells, the envelope; the bottom row holds the DCW
    // display at the left and the three knobs at the right.
    const auto content = cardContentArea (getLocalBounds());
    CardSlicer slicer (content);
    slicer.slice (headerHeight);
    slicer.gap (headerGap);
    waveRow.setBounds (slicer.slice (waveRowHeight));
    slicer.gap (sectionGap);

    auto rest = slicer.remaining();
    const auto size = knobComponentSize (knobSizeClass);
    // The knob row is cut from the bottom first, so the envelope takes whatever height is left
    // between it and the wave row. On a short card the envelope shrinks to zero before the knobs
    // lose any height.
    auto bottom = rest.removeFromBottom (juce::jmin (size.height, rest.getHeight()));
    rest.removeFromBottom (juce::jmin (sectionGap, rest.getHeight()));
    envelopeRow.setBounds (rest);

    const int aw = content.getWidth();
    // The knobs take three knob widths and two gaps, capped at the content width. With a knob 60
    // wide this is 3 * 60 + 2 * 8 = 196 px, and the DCW display gets what remains after one more
    // sectionGap.
    const int knobsWidth = juce::jmin (aw, 3 * size.width + 2 * knobGap);
    auto knobs = bottom.removeFromRight (knobsWidth);
    bottom.removeFromRight (juce::jmin (sectionGap, bottom.getWidth()));
    dcwDisplay.setBounds (bottom);

    KnobWidget* const row[] = { &dcwKnob, &volumeKnob, &driftKnob };

    for (int i = 0; i < 3; ++i)
    {
        // The first two knobs each take a slot of at most one knob width, followed by a gap. The
        // third is centred in everything that remains, so any slack or shortfall falls on DRIFT.
        const auto slot = i < 2 ? knobs.removeFromLeft (juce::jmin (size.width, knobs.getWidth())) : knobs;
        row[i]->setBounds (centredBox (slot, juce::jmin (size.width, slot.getWidth()), size.height));

        if (i < 2)
            knobs.removeFromLeft (juce::jmin (knobGap, knobs.getWidth()));
    }
}

void OscCard::paint (juce::Graphics& g)
{
    const auto content = cardContentArea (getLocalBounds());
    const auto header = content.withHeight (juce::jmin (headerHeight, content.getHeight()));

    paintCardBackground (g, getLocalBounds());
    paintCardTitle (g, "OSC " + juce::String (oscillator), header);
    // The caption is right-aligned in the last captionWidth pixels of the header, or across the
    // whole header on a narrower card, and shares the row with the title.
    paintCardText (g, FontRole::Caption, "DCW ENV", header.withLeft (header.getRight() - juce::jmin (content.getWidth(), captionWidth)),
                   palette::textMuted, juce::Justification::centredRight);
}
} // namespace quarvex::ui::widgets
