#pragma once

#include "core/MessageTick.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace quarvex::ui::widgets
{
// The magnitude (linear gain) that the filter display draws at a frequency (Hz) for a cutoff
// (Hz), a resonance (0..1) and a filter model (0 ladder, 1 diode, 2 state, 3 phase; any other
// index draws as ladder). An illustration, not the engine's filter: a fourth-order low-pass
// with a resonance bump at the cutoff (peak 4, 5 and 3.25 times the resonance for ladder,
// diode and state), or for phase three notches at half, one and two times the cutoff that
// grow deeper and narrower with resonance.
float filterResponseGain (float frequency, float cutoff, float resonance, int model) noexcept;

// The display at the top of the filter card: the response over 20 Hz .. 20 kHz (-36 .. +12 dB)
// with its grid and frequency labels, a second curve where the full envelope amount would move
// the cutoff, the filter envelope's outline with four handles, and a cutoff/resonance handle.
// Dragging the cutoff handle sets the cutoff (horizontal) and resonance (vertical); dragging an
// envelope handle up or down sets that stage (200 px cover the range). Each dragged parameter
// is one change gesture from press to release. Follows its eight parameters by reading them
// at every tick of the display clock (30 a second), redrawing only when one moved; it
// registers no listener, so host automation does no work for it on the audio thread.
// Message thread only.
class FilterResponseStrip : public juce::Component,
                            public quarvex::MessageTick::Client
{
public:
    enum DragMode { noDrag = 0, cutoffDrag, attackDrag, decayDrag, sustainDrag, releaseDrag };

    explicit FilterResponseStrip (juce::AudioProcessorValueTreeState& tree);
    ~FilterResponseStrip() override;

    // Reads the parameters; rebuilds the curves when a curve parameter moved, repaints.
    void refresh();

    // The plot (the strip less 8 px at the sides and the top, and less 20 px at the bottom for
    // the labels) and where a frequency or a level lies in it.
    juce::Rectangle<int> getPlotArea() const noexcept { return plot; }
    float xForFrequency (float hz) const noexcept;
    float yForDecibels (float db) const noexcept;

    // Handle positions: the cutoff/resonance handle (cutoffDrag) or an envelope handle
    // (attackDrag .. releaseDrag), from the values of the last refresh.
    juce::Point<float> getHandlePosition (int mode) const;

    const juce::Path& getMainCurve() const noexcept { return mainCurve; }
    const juce::Path& getEnvelopeCurve() const noexcept { return envelopeCurve; }

    void timerCallback() override { refresh(); }
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    enum Index { cutoff = 0, reso, envAmount, model, attack, decay, sustain, release, numParameters };

    float normalised (int index) const;    // the last refresh's value, else the parameter's
    float plainValue (int index) const;    // of that value
    void buildCurve (juce::Path& path, float cutoffHz, float resonance, int modelIndex) const;
    void endGestures();

    juce::AudioProcessorValueTreeState& tree;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::array<float, numParameters> lastValues;
    juce::Path mainCurve, envelopeCurve;
    int dragMode = noDrag;
    juce::Point<float> dragStart;
    float startEnvelopeValue = 0.0f;
    juce::RangedAudioParameter* gestureParameters[2] = { nullptr, nullptr };
    juce::Rectangle<int> plot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseStrip)
};
} // namespace quarvex::ui::widgets
