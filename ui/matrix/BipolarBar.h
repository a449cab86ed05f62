#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::widgets
{
// A centre-zero bar for a value in -1..1 with a signed per-cent read-out beside it: the
// track, the part between the centre and the value filled in the accent colour, a centre
// mark, then the text ("+35 %", "-20 %", "0 %"). It only draws. Built 280 x 15 with a
// 216-px track.
class BipolarBar : public juce::Component
{
public:
    BipolarBar();

    void setValue (float newValue); // clamped to -1..1
    float getValue() const noexcept { return value; }

    void setTrackWidth (int width);
    int getTrackWidth() const noexcept { return trackWidth; }

    // The read-out for a value: its per cent rounded to a whole number, with a sign unless 0.
    static juce::String percentText (float value);

    // Draw the per-cent text (the owner that changes it repaints the bar).
    bool showText = true;

    void paint (juce::Graphics& g) override;

private:
    float value = 0.0f;
    int trackWidth = 216;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarBar)
};
} // namespace quarvex::ui::widgets
