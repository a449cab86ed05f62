#pragma once

#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/ValueMenus.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace quarvex::ui::widgets
{
// The narrow card between the two oscillator cards: one bipolar knob for the pitch offset of
// oscillator 2 against oscillator 1 in cents, over a faint vertical centre line. The detune
// mode and the detune in hertz have no control of their own; the knob's context menu offers
// them as submenus. The knob takes no part in modulation or MIDI learn. Message thread only.
class DetuneBar : public juce::Component
{
public:
    explicit DetuneBar (juce::AudioProcessorValueTreeState& tree);
    ~DetuneBar() override;

    KnobWidget& getKnob() noexcept { return knob; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioProcessorValueTreeState& tree;
    static constexpr int knobSizeClass = 1;
    KnobWidget knob { knobSizeClass, true, false }; // bipolar, not modulated
    std::unique_ptr<SliderAttachment> attachment;
    // The "Type value…" prompt of the Hz submenu; closed with the card.
    ValuePrompt prompt { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};
} // namespace quarvex::ui::widgets
