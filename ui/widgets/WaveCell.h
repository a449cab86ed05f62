#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::widgets
{
// The glyph of a wave (index of the wave choice list: 0 saw .. 8 pwm) as open lines and curves
// in a 28 x 9 design box, y downwards. Built once per wave on first use and shared for the
// life of the process; an index outside 1..8 gives the saw glyph.
const juce::Path& waveIconPath (int waveIndex);

// The one-line description of a wave (UTF-8, with an em dash); empty outside 0..8.
const char* waveDescription (int waveIndex);

// One wave of an oscillator's wave row: a toggle chip with the wave's glyph and its
// description as tooltip, 36 x 28 when built. Its owner sets the radio group and the click
// handling. Message thread only.
class WaveCell : public juce::Button
{
public:
    explicit WaveCell (int waveIndex);

    int getWaveIndex() const noexcept { return waveIndex; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

protected:
    // Whether the focus outline is drawn: while the cell has the keyboard focus. (The gallery,
    // which has no window to hold the focus, shows the state through this.)
    virtual bool drawsFocused() const { return hasKeyboardFocus (false); }

private:
    const int waveIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCell)
};
} // namespace quarvex::ui::widgets
