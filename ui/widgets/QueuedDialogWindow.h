#pragma once

#include "ui/widgets/DialogQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui
{
// The window of one dialog of a DialogQueue: a JUCE alert window with the dialog's title,
// message, icon, text field and buttons, in the look-and-feel it is given (which must outlive
// it), so that its title and text wear the program's dialog-title and body fonts.
//
// A text field takes the keyboard focus, its text selected, as soon as the window is on the
// screen, so that typing at once replaces the text. (On X11 a new window is not yet viewable
// when JUCE asks for the focus on entering the modal state, so that request goes nowhere;
// without this the keys reach no field.) Message thread only.
class QueuedDialogWindow : public juce::AlertWindow
{
public:
    QueuedDialogWindow (const DialogQueue::Dialog& dialog, juce::LookAndFeel& lookAndFeel);
    ~QueuedDialogWindow() override;

    // Shows the window in its modal state (asynchronous: nothing waits for it). `closed` is
    // called once, after the window has been closed, with the result of the button that closed
    // it and the field's text then.
    void open (DialogQueue::Closed closed);

    // The dialog's text field, or null.
    juce::TextEditor* getField() const noexcept { return field; }

protected:
    // The window has come to the front: on X11 also when it has first been mapped.
    void broughtToFront() override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    // Makes a text field of a custom component the one that takes the keyboard focus (a
    // window of another kind, before it opens).
    void setField (juce::TextEditor& textField);

    // The text the window answers when it closes: the field's text by default.
    virtual juce::String getAnswerText() const;

private:
    // Gives the field the keyboard focus until it has once had it (later the user decides).
    void focusFieldOnce();

    juce::TextEditor* field = nullptr;
    bool fieldHasHadFocus = false;

    JUCE_DECLARE_NON_COPYABLE (QueuedDialogWindow)
};
} // namespace quarvex::ui
