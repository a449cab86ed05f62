// The program's dialogs as the dialog queue shows them, in the look-and-feel: a question, a
// message, the Save as prompt and a value prompt.

#include "Gallery.h"

#include "support/FakeDisplay.h"
#include "ui/widgets/AlertDialogs.h"
#include "ui/widgets/QueuedDialogWindow.h"

namespace
{
using quarvex::ui::AlertDialogs;
using quarvex::ui::DialogQueue;
using quarvex::ui::QueuedDialogWindow;

// The fake screen is added only when the display list is empty, so repeated calls add it once.
gallery::Item dialogItem (DialogQueue::Dialog dialog)
{
    // JUCE lays an alert window out for the screen it would show on; the gallery may run
    // without one.
    if (fakedisplay::displayList().isEmpty())
        fakedisplay::displayList().add (fakedisplay::screen());

    // The window receives the gallery look-and-feel at construction, because the layout depends on
    // it before `gallery::component` installs it again.
    return gallery::component (std::make_shared<QueuedDialogWindow> (dialog, gallery::lookAndFeel()));
}

// Builds a dialog with one text field named "text". The confirm button has result 1 and is bound
// to Return. The second button is the shared cancel button.
DialogQueue::Dialog textDialog (const juce::String& title, const juce::String& message, const juce::String& label,
                                const juce::String& text, const juce::String& okText)
{
    DialogQueue::Dialog dialog;
    dialog.title = title;
    dialog.message = message;
    dialog.fieldName = "text";
    dialog.fieldLabel = label;
    dialog.fieldText = text;
    dialog.buttons = { { okText, 1, juce::KeyPress (juce::KeyPress::returnKey) }, AlertDialogs::cancelButton() };
    return dialog;
}

const bool dialogs = gallery::addSheet ("dialogs", []
{
    gallery::Sheet sheet;
    // Raises the row-wrap width from the default 1000 to 1100.
    sheet.maxWidth = 1100;

    DialogQueue::Dialog question;
    question.title = "Replace preset";
    question.message = "The preset \"Night bass\" already exists. Replace it?";
    question.icon = juce::MessageBoxIconType::QuestionIcon;
    question.buttons = { { "Replace", 1, juce::KeyPress (juce::KeyPress::returnKey) }, AlertDialogs::cancelButton() };

    DialogQueue::Dialog message;
    message.title = "Preset not saved";
    message.message = "A preset name needs at least one character other than spaces.";
    message.icon = juce::MessageBoxIconType::WarningIcon;
    // A single button, with result 0, also bound to Return.
    message.buttons = { { "OK", 0, juce::KeyPress (juce::KeyPress::returnKey) } };

    auto& asking = sheet.section ("Questions and messages");
    asking.add ("question", dialogItem (question));
    asking.add ("message", dialogItem (message));

    auto& text = sheet.section ("Text");
    text.add ("Save preset as", dialogItem (textDialog ("Save preset", "Name your preset", "Preset name:", "Night bass", "Save")));
    // An empty label leaves the field without a label text.
    text.add ("Type value", dialogItem (textDialog ("Sub DCW", "Enter value", {}, "80%", "OK")));
    return sheet;
});
} // namespace
