#pragma once

#include "ui/matrix/SourceChip.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/LfoPreviewStrip.h"
#include "ui/widgets/ParameterRefreshListener.h"
#include "ui/widgets/SegToggle.h"
#include "ui/widgets/SliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QuarvexAudioProcessor;

namespace quarvex::ui::widgets
{
// The card of the LFO: the draggable LFO source chip across the top, the shape toggle under
// it, then the animated preview over the FREE/SYNC toggle at the left with the RATE and DEPTH
// knobs beside them. While the LFO is synced the RATE knob shows the tempo division its
// position selects (the one the engine plays), worked out each time the knob paints, and its
// typed-value field starts with that label and takes any division's label; a change of the sync
// mode, from anywhere, repaints the knob at the display clock's next tick. Both knobs take part
// in modulation and MIDI learn. Message thread only.
class LfoCard : public juce::Component
{
public:
    // The processor must outlive the card.
    LfoCard (juce::AudioProcessorValueTreeState& tree, QuarvexAudioProcessor& processor);
    ~LfoCard() override;

    SourceChip& getSourceChip() noexcept { return sourceChip; }
    LfoPreviewStrip& getPreview() noexcept { return preview; }
    // Null when the tree has no choice parameter for the shape or the sync mode.
    SegToggle* getShapeToggle() const noexcept { return shapeToggle.get(); }
    SegToggle* getSyncToggle() const noexcept { return syncToggle.get(); }
    KnobWidget& getRateKnob() noexcept { return rateKnob; }
    KnobWidget& getDepthKnob() noexcept { return depthKnob; }

    // The RATE knob's text for a rate in Hz: the division label while synced, else the rate.
    juce::String rateText (double rateHz) const;
    // A rate typed or pasted into the RATE knob: while synced a division label ("1/16") selects
    // that division (the label of the division playing keeps the rate as it is), another text
    // with a "/" is refused, and any other text is read as a rate.
    ParsedValue readRateText (const juce::String& text) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool isSynced() const;
    juce::NormalisableRange<float> rateRange() const;

    juce::AudioProcessorValueTreeState& tree;
    SourceChip sourceChip { "lfo1", "LFO" };
    LfoPreviewStrip preview;
    std::unique_ptr<SegToggle> shapeToggle, syncToggle;
    static constexpr int knobSizeClass = 2;
    KnobWidget rateKnob { knobSizeClass, false, false };
    KnobWidget depthKnob { knobSizeClass, false, false };
    // After the knobs, so they go first.
    std::unique_ptr<SliderAttachment> rateAttachment, depthAttachment;
    // The RATE text depends on the sync mode too.
    std::unique_ptr<ParameterRefreshListener> syncListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};
} // namespace quarvex::ui::widgets
