#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::widgets
{
// The editor's scale chords: Ctrl with "+" or "=" (up a step), "-" or "_" (down a step) and
// "0" (back to 100 %), by the key or the character it types; Shift and Alt are not looked at.
enum class ScaleChord
{
    none,
    up,
    down,
    reset
};

ScaleChord scaleChordOf (const juce::KeyPress& key);

// The text field of the program's windows (search, preset name, tempo, typed values): a
// juce::TextEditor that takes the editor's scale chords and does nothing with them, so that
// in a field with the keyboard focus they neither type "+" or "-" (or replace the selected
// text with nothing, where the field takes only digits) nor change the scale.
class TextField : public juce::TextEditor
{
public:
    TextField() = default;

    bool keyPressed (const juce::KeyPress& key) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextField)
};
} // namespace quarvex::ui::widgets
