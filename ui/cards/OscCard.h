#pragma once

#include "ui/widgets/AdsrRow.h"
#include "ui/widgets/DcwVisualiser.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/WaveRow.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QuarvexAudioProcessor;

namespace quarvex::ui::widgets
{
// The card of one phase-distortion oscillator: eight wave cells in one row, the oscillator's
// DCW envelope as four knobs, and a bottom row with the live DCW display beside the DCW,
// VOLUME and DRIFT knobs (DRIFT is shared by both oscillators). The three knobs take part in
// modulation and MIDI learn. Message thread only; the wave row's listener posts its refresh
// when the host changes the wave from another thread.
class OscCard : public juce::Component
{
public:
    // The processor must outlive the card; the oscillator is 1 or 2.
    OscCard (QuarvexAudioProcessor& processor, int oscillator);
    ~OscCard() override;

    // Lights the cell of the current wave, darkens the others (none lit for pwm).
    void refreshWaveCells();

    // Sets the wave in one change gesture, unless it is the current one.
    void selectWave (int waveIndex);

    int getOscillator() const noexcept { return oscillator; }
    DcwVisualiser& getDcwDisplay() noexcept { return dcwDisplay; }
    WaveRow& getWaveRow() noexcept { return waveRow; }
    AdsrRow& getEnvelopeRow() noexcept { return envelopeRow; }
    KnobWidget& getDcwKnob() noexcept { return dcwKnob; }
    KnobWidget& getVolumeKnob() noexcept { return volumeKnob; }
    KnobWidget& getDriftKnob() noexcept { return driftKnob; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    const int oscillator;
    const juce::String prefix;
    DcwVisualiser dcwDisplay;
    WaveRow waveRow;
    AdsrRow envelopeRow;
    static constexpr int knobSizeClass = 1;
    KnobWidget dcwKnob { knobSizeClass, false, false };
    KnobWidget volumeKnob { knobSizeClass, false, false };
    KnobWidget driftKnob { knobSizeClass, false, false };
    // After the knobs, so they go first.
    std::unique_ptr<SliderAttachment> dcwAttachment, volumeAttachment, driftAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};
} // namespace quarvex::ui::widgets
