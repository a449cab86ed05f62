#pragma once

#include "ui/widgets/DialogQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace quarvex::ui
{
// A question, a warning and a request for a line of text, in windows that do not block the
// message thread, owned by the object that shows them: they close when it closes them or goes,
// and an answer that arrives after that does nothing. They wait their turn in one queue, so a
// second one asked for while another is open is shown once that one has been closed. Message
// thread only.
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

    // A line of text to ask for: a field with a label (none when empty) holding `text`.
    struct TextRequest
    {
        juce::String title, message;
        juce::String fieldLabel, text;
        juce::String okText;
    };
    // Asks for a line of text: the field has the keyboard focus, its text selected, once the
    // window is on the screen; the ok button (Return) answers the field's text as it stands,
    // "Cancel" (Escape) nothing. The ticket closes the request (close) before it is answered.
    DialogQueue::Ticket askForText (const TextRequest& request, std::function<void (std::optional<juce::String>)> answer);

    // A file to ask for: a window of the folder's files with a name field holding `name`,
    // and a choosing button.
    struct FileRequest
    {
        juce::String title;
        DialogQueue::FileChoice choice;
        juce::String okText;
    };
    // Asks for a file (FileChooserWindow): the answer is the chosen file, or an empty file
    // when cancelled ("Cancel", Escape). Return chooses from the name field (or the list).
    DialogQueue::Ticket chooseFile (const FileRequest& request, std::function<void (const juce::File&)> answer);

    // Closes one dialog, showing or waiting, without an answer.
    void close (DialogQueue::Ticket ticket);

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
