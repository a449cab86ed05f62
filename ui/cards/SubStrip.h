#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ParameterRefreshListener.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/ValueMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quarvex::ui::widgets
{
// What the sub plays for a sub mode (0 sine, 1 pd) and a sub wave index, in the card's words:
// the caption under its title ("Fixed sine  -1 oct", "PD saw  -1 oct") and the LEVEL knob's tooltip.
juce::String subCaption (int mode, int wave);
juce::String subTooltip (int mode, int wave);

// The card of the sub oscillator: title, a caption that says what the sub plays over a small
// sine glyph, and the LEVEL knob. The sub's mode, wave, DCW depth and routing have no controls
// of their own; the knob's context menu offers them as submenus. The caption and the knob's
// tooltip follow the mode and the wave, from whatever changes them, at the display clock's
// next tick. The knob takes no part in modulation or MIDI learn. Message thread only.
class SubStrip : public juce::Component
{
public:
    explicit SubStrip (juce::AudioProcessorValueTreeState& tree);
    ~SubStrip() override;

    KnobWidget& getKnob() noexcept { return knob; }
    const juce::String& getCaption() const noexcept { return caption; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    static constexpr int knobSizeClass = 2;
    KnobWidget knob { knobSizeClass, false, false }; // not bipolar, not modulated
    std::unique_ptr<SliderAttachment> attachment;
    // The "Type value…" prompt of the DCW submenu; closed with the card.
    ValuePrompt prompt { *this };
    juce::String caption;
    // Last, so they leave their parameters first.
    std::vector<std::unique_ptr<ParameterRefreshListener>> listeners;

    // The caption and the tooltip from the current mode and wave; repaints on a change.
    void describeSub();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubStrip)
};
} // namespace quarvex::ui::widgets
