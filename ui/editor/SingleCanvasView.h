#pragma once

#include "ui/cards/DetuneBar.h"
#include "ui/cards/DriveCard.h"
#include "ui/cards/LfoCard.h"
#include "ui/cards/NoiseStrip.h"
#include "ui/cards/OscCard.h"
#include "ui/cards/SubStrip.h"
#include "ui/cards/VoiceFilterPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QuarvexAudioProcessor;

namespace quarvex::ui::views
{
// The editor's main view: the eight section cards in two rows, so that every section of the
// sound shows at once. Row 1: oscillator 1, the detune bar, oscillator 2, the sub strip and
// the noise strip; row 2: the filter panel, the drive card and the LFO card. The canvas only
// creates, owns and places the cards. Message thread only.
class SingleCanvasView : public juce::Component
{
public:
    // The processor must outlive the canvas.
    explicit SingleCanvasView (QuarvexAudioProcessor& processor);
    ~SingleCanvasView() override;

    void paint (juce::Graphics& g) override;

    // Nothing is laid out while the width or the height is 0 or less (the cards keep their
    // bounds).
    void resized() override;

    // In construction order; destroyed in the reverse order.
    widgets::OscCard osc1Card;
    widgets::OscCard osc2Card;
    widgets::DetuneBar detuneBar;
    widgets::SubStrip subStrip;
    widgets::NoiseStrip noiseStrip;
    widgets::VoiceFilterPanel filterPanel;
    widgets::DriveCard driveCard;
    widgets::LfoCard lfoCard;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SingleCanvasView)
};
} // namespace quarvex::ui::views
