#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/ValueMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quarvex::ui::widgets
{
// The card of the sub oscillator: title, a fixed caption over a small sine glyph, and the
// LEVEL knob. The sub's mode, wave, DCW depth and routing have no controls of their own; the
// knob's context menu offers them as submenus. The caption and the glyph stay the same
// whatever the mode or wave. The knob takes no part in modulation or MIDI learn.
// Message thread only.
class SubStrip : public juce::Component
{
public:
    explicit SubStrip (juce::AudioProcessorValueTreeState& tree);
    ~SubStrip() override;

    KnobWidget& getKnob() noexcept { return knob; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    static constexpr int knobSizeClass = 2;
    KnobWidget knob { knobSizeClass, false, false }; // not bipolar, not modulated
    std::unique_ptr<SliderAttachment> attachment;
    // The "Type value…" prompt of the DCW submenu; closed with the card.
    ValuePrompt prompt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubStrip)
};
} // namespace quarvex::ui::widgets
