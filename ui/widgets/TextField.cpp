#include "ui/widgets/TextField.h"

namespace quarvex::ui::widgets
{
ScaleChord scaleChordOf (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCommandDown())
        return ScaleChord::none;

    const auto character = key.getTextCharacter();
    const auto code = key.getKeyCode();
    const auto is = [&] (juce::juce_wchar c) { return character == c || code == (int) c; };

    if (is ('+') || is ('='))
        return ScaleChord::up;

    if (is ('-') || is ('_'))
        return ScaleChord::down;

    if (is ('0'))
        return ScaleChord::reset;

    return ScaleChord::none;
}

bool TextField::keyPressed (const juce::KeyPress& key)
{
    if (scaleChordOf (key) != ScaleChord::none)
        return true;

    return juce::TextEditor::keyPressed (key);
}
} // namespace quarvex::ui::widgets
