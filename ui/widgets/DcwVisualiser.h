#pragma once

#include "core/MessageTick.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace quarvex::ui::widgets
{
// The small wave display of an oscillator card: one cycle of the oscillator's wave plain
// (DCW 0, dim) and at its DCW depth (highlighted), both from the engine's wave function.
// Polls "osc" + n + "Wave" and "osc" + n + "DcwDepth" every 33 ms and recomputes the curves
// when the wave changes or the depth moves by 0.005 or more. No mouse input. Message thread only.
class DcwVisualiser : public juce::Component,
                      public quarvex::MessageTick::Client
{
public:
    static constexpr int numPoints = 128;
    static constexpr float redrawStep = 0.005f;

    DcwVisualiser (juce::AudioProcessorValueTreeState& tree, int oscillator);
    ~DcwVisualiser() override;

    // Reads the two parameters; recomputes and repaints when they moved enough.
    void refresh();

    int getOscillator() const noexcept { return oscillator; }

    void timerCallback() override { refresh(); }
    void paint (juce::Graphics& g) override;

private:
    const int oscillator;
    juce::AudioParameterChoice* waveParameter = nullptr;
    std::atomic<float>* depthValue = nullptr;
    int lastWave = -1;
    float lastDepth = -1.0f;
    std::vector<float> referenceCurve, shapedCurve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DcwVisualiser)
};
} // namespace quarvex::ui::widgets
