#pragma once

#include "core/MessageTick.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace quarvex::ui::widgets
{
// The value (-1..1) that the LFO preview draws for an LFO shape (0 sine, 1 triangle, 2 square,
// 3 sample-and-hold; other indices as the engine clamps them) at a phase in cycles: the shapes
// the engine's LFO plays, in its phase (the triangle at -1 on whole phases, the square high in
// the first half). Sample-and-hold is a stepped line that holds one value per cycle, from a
// fixed table of 16 values so that the picture never flickers.
float lfoPreviewShape (int shape, float phase) noexcept;

// The LFO card's animated wave: two cycles of the selected shape, scrolling at the LFO's rate
// (free in Hz, or synced from the division and the lfoSyncBpm tempo) by the time that really
// passed between two ticks of the display clock, whatever the display's refresh rate paces
// them at, with the curve's height following the depth (a faint placeholder below depth 0.02).
// Dragging sets the rate (240 px to the right cover its range) and the depth (200 px upwards),
// each in one change gesture from press to release. Reads parameters only, never the engine.
// Message thread only.
class LfoPreviewStrip : public juce::Component,
                        public quarvex::MessageTick::Client
{
public:
    explicit LfoPreviewStrip (juce::AudioProcessorValueTreeState& tree);
    ~LfoPreviewStrip() override;

    // The scroll position in cycles, 0..16.
    float getPreviewPhase() const noexcept { return previewPhase; }

    // The rate the preview scrolls at, in cycles per second.
    float previewRate() const;

    // Where the preview takes the time from: seconds on a clock that never goes back (the
    // high-resolution counter unless replaced). Setting one starts timing from its present.
    using Clock = std::function<double()>;
    void setClock (Clock newClock);

    // A gap between two ticks counts for at most this long, so that after a stall (the message
    // thread busy, the window hidden) the preview carries on rather than jumping.
    static constexpr double longestStepSeconds = 0.1;

    // Advances the preview by the time since the last tick and repaints when the picture
    // changed (an LFO at no depth shows a placeholder that stands still).
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    enum Index { rate = 0, depth, shape, sync, syncBpm, numParameters };

    // What a paint draws: when it is what the last tick asked for, nothing needs repainting.
    struct Picture
    {
        int shape = -1;
        float amplitude = 0.0f;
        bool faint = false;
        float phase = 0.0f;

        bool operator!= (const Picture& other) const
        {
            return shape != other.shape || amplitude != other.amplitude || faint != other.faint || phase != other.phase;
        }
    };

    void endDrag();
    Picture currentPicture() const;

    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    Clock clock { [] { return juce::Time::getMillisecondCounterHiRes() / 1000.0; } };
    double lastTickSeconds = clock();
    float previewPhase = 0.0f;
    Picture shown;
    bool dragging = false;
    juce::Point<int> dragStart;
    float startRate = 0.0f, startDepth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPreviewStrip)
};
} // namespace quarvex::ui::widgets
