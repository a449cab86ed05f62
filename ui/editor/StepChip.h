#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui
{
// One of the header's two octave step chips: a 28 x 28 chip showing its text ("+1", or "−1"
// with U+2212). It only reports clicks; the header sets onClick and steps the octave. The
// header names it Header::StepChip.
class StepChip : public juce::Button
{
public:
    explicit StepChip (const juce::String& text);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepChip)
};
} // namespace quarvex::ui
