/*
 * Builds each dialog of AlertDialogs as a DialogQueue::Dialog and hands it to the one queue. Each
 * caller's answer is wrapped, so it receives a bool, an optional text or a file instead of the raw
 * button result and field text. Result 1 is the confirming button, and Cancel and OK are 0, so
 * every wrapper tests for 1. The handed-on functions hold a weak reference, which the destructor
 * clears before closing the queue.
 */
#include "ui/widgets/AlertDialogs.h"

namespace quarvex::ui
{
AlertDialogs::~AlertDialogs()
{
    // Clearing the weak references first makes the functions from confirmFunction and
    // showErrorFunction do nothing from here on, including any called while closeAll runs.
    masterReference.clear();
    closeAll();
}

void AlertDialogs::closeAll()
{
    queue.closeAll();
}

DialogQueue::Button AlertDialogs::cancelButton()
{
    // Result 0 is the same value as the OK button of showError, so the answer wrappers only ever
    // test for 1.
    return { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey) };
}

void AlertDialogs::confirm (const juce::String& title, const juce::String& question, const juce::String& yesText,
                            std::function<void (bool)> answer)
{
    DialogQueue::Dialog dialog;
    dialog.title = title;
    dialog.message = question;
    dialog.icon = juce::MessageBoxIconType::QuestionIcon;
    dialog.buttons = { { yesText, 1, juce::KeyPress (juce::KeyPress::returnKey) }, cancelButton() };
    // The field text is ignored here; an empty answer function is allowed, and the result then
    // goes nowhere.
    dialog.answer = [answer = std::move (answer)] (int result, const juce::String&)
    {
        if (answer)
            answer (result == 1);
    };
    queue.show (std::move (dialog));
}

void AlertDialogs::showError (const juce::String& title, const juce::String& message)
{
    DialogQueue::Dialog dialog;
    dialog.title = title;
    dialog.message = message;
    dialog.icon = juce::MessageBoxIconType::WarningIcon;
    dialog.buttons = { { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey) } };
    queue.show (std::move (dialog));
}

DialogQueue::Ticket AlertDialogs::askForText (const TextRequest& request, std::function<void (std::optional<juce::String>)> answer)
{
    DialogQueue::Dialog dialog;
    dialog.title = request.title;
    dialog.message = request.message;
    dialog.fieldName = "text";
    dialog.fieldLabel = request.fieldLabel;
    dialog.fieldText = request.text;
    dialog.buttons = { { request.okText, 1, juce::KeyPress (juce::KeyPress::returnKey) }, cancelButton() };
    dialog.answer = [answer = std::move (answer)] (int result, const juce::String& typed)
    {
        if (answer)
            answer (result == 1 ? std::optional<juce::String> (typed) : std::nullopt);
    };
    return queue.show (std::move (dialog));
}

DialogQueue::Ticket AlertDialogs::chooseFile (const FileRequest& request, std::function<void (const juce::File&)> answer)
{
    DialogQueue::Dialog dialog;
    dialog.title = request.title;
    dialog.fileChoice = request.choice;
    // Return belongs to the name field and the list (where it goes into a folder): as a
    // shortcut of the button as well, it would choose again, in the folder just gone into.
    dialog.buttons = { { request.okText, 1, juce::KeyPress() }, cancelButton() };
    dialog.answer = [answer = std::move (answer)] (int result, const juce::String& path)
    {
        if (answer)
            answer (result == 1 && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    };
    return queue.show (std::move (dialog));
}

void AlertDialogs::close (DialogQueue::Ticket ticket)
{
    queue.close (ticket);
}

AlertDialogs::ConfirmFunction AlertDialogs::confirmFunction()
{
    // The lambda holds only a weak reference, so it can outlive this object, and it checks that
    // reference on each call.
    return [self = juce::WeakReference<AlertDialogs> (this)] (const juce::String& title, const juce::String& question,
                                                              const juce::String& yesText, std::function<void (bool)> answer)
    {
        if (self != nullptr)
            self->confirm (title, question, yesText, std::move (answer));
    };
}

AlertDialogs::ShowErrorFunction AlertDialogs::showErrorFunction()
{
    return [self = juce::WeakReference<AlertDialogs> (this)] (const juce::String& title, const juce::String& message)
    {
        if (self != nullptr)
            self->showError (title, message);
    };
}
} // namespace quarvex::ui
