/*
 * Shows a yes/cancel question and an error message, each as an AlertWindow owned by its own
 * member, so at most one of each exists. Every modal callback holds a WeakReference and does
 * nothing once the object is gone; otherwise it moves the window out of its member and has it
 * deleted on a later message, since it cannot be destroyed inside its own callback. The two
 * function factories wrap confirm and showError the same way, for callers that may outlive the
 * object.
 */
#include "ui/editor/AlertDialogs.h"

namespace quarvex::ui
{
namespace
{
// Deleted after the callback that is running has returned.
void deleteLater (std::unique_ptr<juce::AlertWindow> dialog)
{
    // The empty lambda owns the window; when the posted message is done with, the shared pointer
    // releases it, outside the callback still running.
    juce::MessageManager::callAsync ([dialog = std::shared_ptr<juce::AlertWindow> (std::move (dialog))] {});
}
} // namespace

AlertDialogs::~AlertDialogs()
{
    // Cleared before the windows go, so any callback still pending finds the reference null.
    masterReference.clear();
    closeAll();
}

void AlertDialogs::closeAll()
{
    questionDialog = nullptr;
    errorDialog = nullptr;
}

void AlertDialogs::confirm (const juce::String& title, const juce::String& question, const juce::String& yesText,
                            std::function<void (bool)> answer)
{
    const juce::WeakReference<AlertDialogs> self (this);
    auto dialog = std::make_unique<juce::AlertWindow> (title, question, juce::MessageBoxIconType::QuestionIcon);
    dialog->addButton (yesText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // A question still open is destroyed by this assignment.
    questionDialog = std::move (dialog);
    questionDialog->enterModalState (true, juce::ModalCallbackFunction::create ([self, answer] (int result)
    {
        if (self == nullptr)
            return;

        // Moved out before answer runs, so answer may itself open a new question.
        deleteLater (std::move (self->questionDialog));
        // Only the yes button, or Return, gives true; Cancel and Escape give false.
        answer (result == 1);
    }), false);
}

void AlertDialogs::showError (const juce::String& title, const juce::String& message)
{
    const juce::WeakReference<AlertDialogs> self (this);
    auto dialog = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::WarningIcon);
    dialog->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));
    errorDialog = std::move (dialog);
    errorDialog->enterModalState (true, juce::ModalCallbackFunction::create ([self] (int)
    {
        if (self != nullptr)
            deleteLater (std::move (self->errorDialog));
    }), false);
}

AlertDialogs::ConfirmFunction AlertDialogs::confirmFunction()
{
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
