#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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
//
// A field that edits something (a value, a tempo, a name) says how it ends: commitOpenEdit
// keeps what was typed, cancelOpenEdit drops it. Its owner may end it at any time, and so may
// the window around it, through the functions below: the editor commits every open field on
// a press of the mouse anywhere else and before anything loads a sound, so what was typed
// lands on the sound it was typed for whatever comes next (a tap on an arrow sends the press
// and the release back to back, before the field has heard that it lost the keyboard), and it
// cancels them when the sound changed under them.
class TextField : public juce::TextEditor
{
public:
    TextField();
    ~TextField() override;

    bool keyPressed (const juce::KeyPress& key) override;

    // A field that a press opens (the preset name opens on one) takes the presses that the
    // system counts as further clicks of that press as part of it: a double-click on the name
    // leaves the whole text selected, where the field would have taken the second press as a
    // double-click of its own and selected the word under it. The first press that starts a
    // click of its own is the field's again.
    void takeClicksOfTheOpeningPress() noexcept { swallowingOpeningClicks = true; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    std::function<void()> commitOpenEdit;
    std::function<void()> cancelOpenEdit;

    // Every field inside `root` that says how it ends (the fields that exist are fields that
    // are open: their owners make them to edit and delete them when done), committed or
    // cancelled; the field that is `except` or holds it, and the field whose owner is `except`,
    // are left alone (a press on a field, or on the control it belongs to, is theirs to handle:
    // that press may just have opened it). Each may delete its field.
    static void commitOpenFields (const juce::Component& root, const juce::Component* except = nullptr);
    static void cancelOpenFields (const juce::Component& root);
    // Whether a field that says how it ends is open inside `root`.
    static bool hasOpenField (const juce::Component& root);

private:
    // From takeClicksOfTheOpeningPress until a press that starts a click of its own: the
    // presses in between are swallowed, and so are their drags, their releases and the
    // double-click that JUCE sends after a release. (The opening press itself, its drags and
    // its release go to the owner that the press landed on.)
    bool swallowingOpeningClicks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextField)
};
} // namespace quarvex::ui::widgets
