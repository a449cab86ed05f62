#pragma once

#include "core/MessageTick.h"

#include "ui/widgets/AdsrRow.h"
#include "ui/widgets/FilterResponseStrip.h"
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
// The card of the voice filter. The header holds the title, the filter-model toggle and an ON
// chip; below, the large CUTOFF and RESO knobs sit at the left, and at the right the response
// display with the bipolar ENV AMT knob beside it, over the filter envelope's four knobs. The
// three knobs take part in modulation and MIDI learn. While the filter is off (checked 30 times
// a second) every control but the chip is dimmed to 40 % and stays usable, and the header says
// "BYPASSED". Message thread only.
class VoiceFilterPanel : public juce::Component,
                         private quarvex::MessageTick::Client
{
public:
    // The processor must outlive the panel.
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& tree, QuarvexAudioProcessor& processor);
    ~VoiceFilterPanel() override;

    FilterResponseStrip& getResponseDisplay() noexcept { return responseDisplay; }
    AdsrRow& getEnvelopeRow() noexcept { return envelopeRow; }
    // Null when the tree has no choice parameter for the model.
    SegToggle* getModelToggle() const noexcept { return modelToggle.get(); }
    ValueChip& getEnableChip() noexcept { return enableChip; }
    KnobWidget& getCutoffKnob() noexcept { return cutoffKnob; }
    KnobWidget& getResoKnob() noexcept { return resoKnob; }
    KnobWidget& getEnvAmountKnob() noexcept { return envAmountKnob; }

    // The filter state last applied to the controls.
    bool showsEnabled() const noexcept { return enabled; }

    // The bypass poll: brings the controls to the filter's on/off state.
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    FilterResponseStrip responseDisplay;
    AdsrRow envelopeRow;
    std::unique_ptr<SegToggle> modelToggle;
    ValueChip enableChip;
    static constexpr int largeKnobSizeClass = 3;
    static constexpr int envAmountSizeClass = 2;
    KnobWidget cutoffKnob { largeKnobSizeClass, false, false };
    KnobWidget resoKnob { largeKnobSizeClass, false, false };
    KnobWidget envAmountKnob { envAmountSizeClass, true, false };
    // After the knobs, so they go first.
    std::unique_ptr<SliderAttachment> cutoffAttachment, resoAttachment, envAmountAttachment;
    std::atomic<float>* enabledValue = nullptr;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};
} // namespace quarvex::ui::widgets
