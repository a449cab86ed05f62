#pragma once

#include "core/MessageTick.h"

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SegToggle.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/ValueChip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class QuarvexAudioProcessor;

namespace quarvex::ui::widgets
{
// The card of the drive stage: the title with an orange accent bar down the left edge, an
// ON chip for the drive, a segmented toggle for the drive curve and the AMOUNT knob in
// decibels, which takes part in modulation and MIDI learn. While the drive is off (checked
// 30 times a second) the toggle and the knob are dimmed to 40 % and stay usable, the bar dims and
// the header says "BYPASSED"; the chip keeps full opacity. Message thread only.
class DriveCard : public juce::Component,
                  private quarvex::MessageTick::Client
{
public:
    // The processor must outlive the card.
    DriveCard (juce::AudioProcessorValueTreeState& tree, QuarvexAudioProcessor& processor);
    ~DriveCard() override;

    // Null when the tree has no choice parameter for the curve.
    SegToggle* getCurveToggle() const noexcept { return curveToggle.get(); }
    ValueChip& getEnableChip() noexcept { return enableChip; }
    KnobWidget& getKnob() noexcept { return knob; }

    // The drive state last applied to the controls.
    bool showsEnabled() const noexcept { return enabled; }

    // The bypass poll: brings the controls to the drive's on/off state.
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<SegToggle> curveToggle;
    ValueChip enableChip;
    static constexpr int knobSizeClass = 2;
    KnobWidget knob { knobSizeClass, false, false }; // not bipolar; wired for modulation below
    std::unique_ptr<SliderAttachment> attachment;
    std::atomic<float>* enabledValue = nullptr;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};
} // namespace quarvex::ui::widgets
