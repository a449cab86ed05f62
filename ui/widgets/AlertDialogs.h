#pragma once

#include "ui/widgets/DialogQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quarvex::ui
{
// A question window and a warning window that do not block the message thread, owned by the
// object that shows them: they close when it closes them or goes, and an answer that arrives
// after that does nothing. They wait their turn in one queue, so a second one asked for while
// another is open is shown once that one has been closed. Message thread only.
class AlertDialogs
{
public:
    AlertDialogs() = default;
    ~AlertDialogs();

    // Asks a question with a yes button (Return) and "Cancel" (Escape); the answer is true for yes.
    void confirm (const juce::String& title, const juce::String& question, const juce::String& yesText,
                  std::function<void (bool)> answer);
    // Tells of a failure, with an "OK" button.
    void showError (const juce::String& title, const juce::String& message);
    // Closes the one that is open and drops the waiting ones, without an answer.
    void closeAll();

    // The queue they wait in, for other dialogs of the same owner.
    DialogQueue& getQueue() noexcept { return queue; }

    // The "Cancel" button of a question (Escape).
    static DialogQueue::Button cancelButton();

    // confirm and showError as functions to hand on; called after this object is gone they do
    // nothing.
    using ConfirmFunction = std::function<void (const juce::String& title, const juce::String& question, const juce::String& yesText,
                                                 std::function<void (bool)> answer)>;
    using ShowErrorFunction = std::function<void (const juce::String& title, const juce::String& message)>;
    ConfirmFunction confirmFunction();
    ShowErrorFunction showErrorFunction();

private:
    DialogQueue queue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AlertDialogs)
    JUCE_DECLARE_NON_COPYABLE (AlertDialogs)
};
} // namespace quarvex::ui
