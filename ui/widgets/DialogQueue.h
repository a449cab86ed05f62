#pragma once

#include "ui/lookandfeel/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quarvex::ui
{
// A window's dialogs, one at a time: a dialog asked for while another is open waits until
// every one before it has been closed, so no question or message is lost or shown over
// another. Its window is made only when its turn comes, in the owner's look-and-feel; the
// queue owns it and deletes it after the answer has been given (once the window's own
// callback has returned), and at the latest when the queue goes. Destroying the queue (or
// closeAll) closes the window that is showing and drops the waiting dialogs, without an
// answer. Message thread only.
class DialogQueue final
{
public:
    struct Button
    {
        juce::String text;
        int result;             // what the answer is told when this button closes the window
        juce::KeyPress shortcut;
    };

    // A file to choose in a dialog: the folder's files listed, a name field holding the
    // proposal.
    struct FileChoice
    {
        // A file to save (it need not exist) or an existing file to open.
        bool saving = false;
        // Where the list starts.
        juce::File folder;
        // The name proposed in the field (none: an empty field).
        juce::String name;
        // The files listed, as wildcards separated by ";" ("*" for all).
        juce::String patterns = "*";
        // Given to a file to save whose name was typed without an extension (".qvxstate").
        juce::String extension;
    };

    // One dialog: what its window shows and offers, and who is told how it was closed.
    struct Dialog
    {
        juce::String title, message;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        std::vector<Button> buttons;
        // A text field, when it has a name: its label and the text it starts with.
        juce::String fieldName, fieldLabel, fieldText;
        // A file to choose, when there is one: the window is a file chooser, its field the name
        // field, and the text answered the chosen file's full path (empty when cancelled).
        std::optional<FileChoice> fileChoice;
        // Told the result of the button that closed the window, and the field's text then.
        std::function<void (int result, const juce::String& fieldText)> answer;
    };

    // Names a dialog from show() until it has been answered or dropped; never 0.
    using Ticket = juce::uint32;

    // Called once when the user has closed a window, with the button's result and the text of
    // the dialog's field.
    using Closed = std::function<void (int result, const juce::String& fieldText)>;
    // Opens a dialog's window in the look-and-feel in front of the user and returns it;
    // `closed` is called once, later (never from inside the presenter), when the user has
    // closed it. The program's presenter is openAlertWindow.
    using Presenter = std::function<std::unique_ptr<juce::Component> (const Dialog& dialog, juce::LookAndFeel& lookAndFeel, Closed closed)>;

    DialogQueue();
    ~DialogQueue();

    // Shows the dialog now when nothing is showing, otherwise after the ones before it.
    Ticket show (Dialog dialog);

    // Closes that dialog's window, or drops it while it waits, without an answer; nothing
    // once it has been answered.
    void close (Ticket ticket);

    // Closes the window that is showing and drops the waiting dialogs, without an answer.
    void closeAll();

    // The look-and-feel of the windows made from now on; the program's own until the owner
    // gives its own, which must outlive the queue (null goes back to the program's own).
    void setLookAndFeel (juce::LookAndFeel* ownersLookAndFeel);
    juce::LookAndFeel& getLookAndFeel() const noexcept { return *lookAndFeel; }

    // Replaces how windows are opened (tests); a window already showing stays as it is.
    void setPresenter (Presenter newPresenter);

    // The program's window for a dialog (QueuedDialogWindow, or FileChooserWindow for a file
    // choice), in its modal state (asynchronous: nothing waits for it); a field takes the
    // keyboard focus once the window is on the screen.
    static std::unique_ptr<juce::Component> openAlertWindow (const Dialog& dialog, juce::LookAndFeel& lookAndFeel, Closed closed);

    // The window that is showing, or null.
    juce::Component* getShowingWindow() const noexcept { return showingWindow.get(); }
    // How many dialogs wait behind it.
    int getNumWaiting() const noexcept { return (int) waiting.size(); }
    // How many windows have closed so far, answered or not: an owner that looks from time to
    // time also learns of a window that opened and closed in between.
    juce::uint32 getClosedWindowCount() const noexcept { return closedWindowCount; }

private:
    struct Waiting
    {
        Ticket ticket;
        Dialog dialog;
    };

    void showNext();
    void closed (Ticket ticket, int result, const juce::String& fieldText);
    void deleteClosedWindowsLater();

    // Before the windows, so that it outlives every one of them.
    LookAndFeel programLookAndFeel;
    juce::LookAndFeel* lookAndFeel = &programLookAndFeel;

    Presenter presenter;
    std::deque<Waiting> waiting;
    std::unique_ptr<juce::Component> showingWindow;
    std::function<void (int, const juce::String&)> showingAnswer;
    // The dialog that shows; 0 while none does. Only its window closes, and only once.
    Ticket showingTicket = 0;
    Ticket lastTicket = 0;
    juce::uint32 closedWindowCount = 0;
    // While an answer runs, a dialog it asks for waits its turn like any other.
    bool answering = false;
    // Closed windows, deleted one message later (JUCE may still look at a window when its
    // modal callback returns).
    std::vector<std::unique_ptr<juce::Component>> closedWindows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DialogQueue)
    JUCE_DECLARE_NON_COPYABLE (DialogQueue)
};
} // namespace quarvex::ui
