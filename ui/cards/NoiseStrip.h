#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SegToggle.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/ValueMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quarvex::ui::widgets
{
// The card of the noise source: a segmented toggle for the noise colour and the LEVEL knob.
// The noise routing (the share added after the filter) has no control of its own; the knob's
// context menu offers it as a submenu. The knob takes no part in modulation or MIDI learn.
// Message thread only.
class NoiseStrip : public juce::Component
{
public:
    explicit NoiseStrip (juce::AudioProcessorValueTreeState& tree);
    ~NoiseStrip() override;

    // Null when the tree has no choice parameter for the colour.
    SegToggle* getColourToggle() const noexcept { return colourToggle.get(); }
    KnobWidget& getKnob() noexcept { return knob; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<SegToggle> colourToggle;
    static constexpr int knobSizeClass = 2;
    KnobWidget knob { knobSizeClass, false, false }; // not bipolar, not modulated
    std::unique_ptr<SliderAttachment> attachment;
    // The "Type value…" prompt of the routing submenu; closed with the card.
    ValuePrompt prompt { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseStrip)
};
} // namespace quarvex::ui::widgets
