#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace quarvex::ui
{
// The editor's dialogs, one at a time: a dialog asked for while another is open waits until
// every one before it has been closed, so no question or message is lost or shown over
// another. Its window is made only when its turn comes; the queue owns it and deletes it after
// the answer has been given (once the window's own callback has returned). Destroying the
// queue (or closeAll) closes the window that is showing and drops the waiting dialogs, without
// an answer. Message thread only.
class DialogQueue final
{
public:
    struct Button
    {
        juce::String text;
        int result;             // what the answer is told when this button closes the window
        juce::KeyPress shortcut;
    };

    // One dialog: what its window shows and offers, and who is told how it was closed.
    struct Dialog
    {
        juce::String title, message;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        std::vector<Button> buttons;
        // A text field, when it has a name: its label and the text it starts with.
        juce::String fieldName, fieldLabel, fieldText;
        // Told the result of the button that closed the window, and the field's text then.
        std::function<void (int result, const juce::String& fieldText)> answer;
    };

    // Called once when the user has closed a window, with the button's result and the text of
    // the dialog's field.
    using Closed = std::function<void (int result, const juce::String& fieldText)>;
    // Opens a dialog's window in front of the user and returns it; `closed` is called once,
    // later (never from inside the presenter), when the user has closed it. The program's
    // presenter is openAlertWindow.
    using Presenter = std::function<std::unique_ptr<juce::Component> (const Dialog& dialog, Closed closed)>;

    DialogQueue();
    ~DialogQueue();

    // Shows the dialog now when nothing is showing, otherwise after the ones before it.
    void show (Dialog dialog);

    // Closes the window that is showing and drops the waiting dialogs, without an answer.
    void closeAll();

    // Replaces how windows are opened (tests); a window already showing stays as it is.
    void setPresenter (Presenter newPresenter);

    // A JUCE alert window with the dialog's title, message, icon, field and buttons, in its
    // modal state (asynchronous: nothing waits for it), with the keyboard focus.
    static std::unique_ptr<juce::Component> openAlertWindow (const Dialog& dialog, Closed closed);

    // The window that is showing, or null.
    juce::Component* getShowingWindow() const noexcept { return showingWindow.get(); }
    // How many dialogs wait behind it.
    int getNumWaiting() const noexcept { return (int) waiting.size(); }

private:
    void showNext();
    void closed (juce::uint32 serial, int result, const juce::String& fieldText);

    Presenter presenter;
    std::deque<Dialog> waiting;
    std::unique_ptr<juce::Component> showingWindow;
    std::function<void (int, const juce::String&)> showingAnswer;
    bool isShowing = false;
    // Which window a close belongs to: only the one showing closes, and only once.
    juce::uint32 showingSerial = 0;
    // While an answer runs, a dialog it asks for waits its turn like any other.
    bool answering = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DialogQueue)
    JUCE_DECLARE_NON_COPYABLE (DialogQueue)
};
} // namespace quarvex::ui
