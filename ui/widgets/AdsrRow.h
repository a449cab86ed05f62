#pragma once

#include "core/MessageTick.h"

#include "ui/widgets/KnobWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace quarvex::ui::widgets
{
// One four-stage envelope (attack, decay, sustain, release) of the tree: four small knobs bound
// to its parameters and, when the row is tall enough (125 px or more) or very short (below
// 52 px, drawing only), a drawing of the envelope with four handles to drag. The drawing works
// on normalised values (each stage's share of the width is its normalised value, the sustain
// stretch one unit), read by a 50 ms poll. A handle drag sets the parameters it moves with host
// notification, each in one change gesture from press to release. Message thread only.
class AdsrRow : public juce::Component,
                public quarvex::MessageTick::Client
{
public:
    // Handles of the drawing.
    enum Handle { none = 0, attackPeak = 1, decayEnd = 2, sustainEnd = 3, releaseEnd = 4 };

    // The four ids in the order attack, decay, sustain, release; an id that names no parameter
    // leaves its knob unbound, its drawn value at 0 and its handle without effect.
    AdsrRow (juce::AudioProcessorValueTreeState& tree, const juce::String& attackId, const juce::String& decayId,
             const juce::String& sustainId, const juce::String& releaseId);
    ~AdsrRow() override;

    // The knob labels (default "ATTACK", "DECAY", "SUSTAIN", "RELEASE").
    void setLabels (const juce::String& attack, const juce::String& decay,
                    const juce::String& sustain, const juce::String& release);

    // The range of the drawing's height above the knobs (default 48 to 72).
    void setGraphHeightRange (int minimum, int maximum);

    // The area of the envelope drawing (empty while only the knobs show) and the position of
    // a handle in it, from the values last read by the poll.
    juce::Rectangle<float> getGraphArea() const;
    juce::Point<float> getHandlePosition (int handle) const;

    KnobWidget& getKnob (int index) { return *knobs[(size_t) index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Reads the four values; repaints when any has moved.
    void timerCallback() override;

private:
    int graphHeightAboveKnobs() const;
    std::array<juce::Point<float>, 4> handlePoints() const;
    void setNormalised (int index, float value);
    void endGestures();

    std::array<juce::RangedAudioParameter*, 4> parameters {};
    std::array<std::unique_ptr<KnobWidget>, 4> knobs;
    std::array<juce::String, 4> labels { "ATTACK", "DECAY", "SUSTAIN", "RELEASE" };
    std::array<float, 4> shownValues { -1.0f, -1.0f, -1.0f, -1.0f };
    int minGraphHeight = 48, maxGraphHeight = 72;
    int dragHandle = none;
    juce::Point<float> dragStart;
    std::array<float, 4> dragStartValues {};
    // The parameters whose gestures the held handle opened.
    std::array<juce::RangedAudioParameter*, 2> gestureParameters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdsrRow)
};
} // namespace quarvex::ui::widgets
