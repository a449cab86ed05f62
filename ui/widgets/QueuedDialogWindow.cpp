#include "ui/widgets/QueuedDialogWindow.h"

namespace quarvex::ui
{
QueuedDialogWindow::QueuedDialogWindow (const DialogQueue::Dialog& dialog, juce::LookAndFeel& lookAndFeel)
    : juce::AlertWindow (dialog.title, dialog.message, dialog.icon)
{
    // Before the field and the buttons are added: they take their fonts and sizes from it.
    setLookAndFeel (&lookAndFeel);

    if (dialog.fieldName.isNotEmpty())
    {
        addTextEditor (dialog.fieldName, dialog.fieldText, dialog.fieldLabel, false);
        field = getTextEditor (dialog.fieldName);
    }

    for (const auto& button : dialog.buttons)
        addButton (button.text, button.result, button.shortcut);

    // JUCE's alert window puts its buttons first in the focus order; the field joins them there
    // and, lying above them, goes first, so that JUCE's own choice whenever it gives the window
    // the focus (a window manager's doing) is the field.
    if (field != nullptr)
        field->setExplicitFocusOrder (1);
}

void QueuedDialogWindow::setField (juce::TextEditor& textField)
{
    field = &textField;
    field->setExplicitFocusOrder (1);
}

juce::String QueuedDialogWindow::getAnswerText() const
{
    return field != nullptr ? field->getText() : juce::String();
}

QueuedDialogWindow::~QueuedDialogWindow() = default;

void QueuedDialogWindow::open (DialogQueue::Closed closed)
{
    const juce::Component::SafePointer<QueuedDialogWindow> shown (this);

    enterModalState (true, juce::ModalCallbackFunction::create ([shown, closed = std::move (closed)] (int result)
    {
        const auto text = shown != nullptr ? shown->getAnswerText() : juce::String();

        if (closed)
            closed (result, text);
    }), false);

    focusFieldOnce();
}

void QueuedDialogWindow::broughtToFront()
{
    juce::AlertWindow::broughtToFront();
    focusFieldOnce();
}

void QueuedDialogWindow::focusOfChildComponentChanged (FocusChangeType cause)
{
    if (field != nullptr && field->hasKeyboardFocus (false))
        fieldHasHadFocus = true;

    juce::AlertWindow::focusOfChildComponentChanged (cause);
}

void QueuedDialogWindow::focusFieldOnce()
{
    if (field == nullptr || fieldHasHadFocus || ! isCurrentlyModal (false) || ! field->isShowing())
        return;

    // Takes hold only once the window system has given the window the focus, or gives it now;
    // the field then selects all of its text.
    field->grabKeyboardFocus();
    fieldHasHadFocus = field->hasKeyboardFocus (false);
}
} // namespace quarvex::ui
