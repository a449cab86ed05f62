#include "ui/widgets/FileChooserWindow.h"

namespace quarvex::ui
{
namespace
{
constexpr int browserWidth = 560;
constexpr int browserHeight = 340;

int browserFlags (const DialogQueue::FileChoice& choice)
{
    return (choice.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
           | juce::FileBrowserComponent::canSelectFiles;
}

// The browser's name field: its one text field of its own (the path box is a combo box).
juce::TextEditor* nameFieldOf (juce::FileBrowserComponent& browser)
{
    for (auto* child : browser.getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;

    return nullptr;
}
} // namespace

FileChooserWindow::FileChooserWindow (const DialogQueue::Dialog& dialog, juce::LookAndFeel& lookAndFeel)
    : QueuedDialogWindow (dialog, lookAndFeel),
      choice (dialog.fileChoice.value_or (DialogQueue::FileChoice {})),
      filter (choice.patterns.isNotEmpty() ? choice.patterns : juce::String ("*"), "*", "files"),
      browser (browserFlags (choice), choice.folder, &filter, nullptr)
{
    browser.setSize (browserWidth, browserHeight);
    // First among the window's children, as a text field of the window would be (see
    // QueuedDialogWindow), with its name field first inside it: JUCE's own choice whenever it
    // gives the window the focus is the name field.
    browser.setExplicitFocusOrder (1);
    addCustomComponent (&browser);
    browser.addListener (this);

    nameField = nameFieldOf (browser);
    jassert (nameField != nullptr);

    if (nameField != nullptr)
    {
        // The browser's own Return would save a file named after a folder it has not gone into;
        // its Escape would stay in the field.
        nameField->onReturnKey = [this] { choose(); };
        nameField->onEscapeKey = [this] { exitModalState (0); };
        setField (*nameField);
    }

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getCommandID() != 0)
            button->onClick = [this] { choose(); };

    showProposal();
}

FileChooserWindow::~FileChooserWindow()
{
    browser.removeListener (this);

    // As JUCE's alert window does with its own fields: the focus leaves before the field goes.
    if (nameField != nullptr)
        nameField->setWantsKeyboardFocus (false);

    giveAwayKeyboardFocus();
}

void FileChooserWindow::showProposal()
{
    if (nameField == nullptr)
        return;

    nameField->setText (choice.saving ? choice.name : juce::String(), false);

    if (! choice.saving && choice.name.isNotEmpty() && browser.getRoot().getChildFile (choice.name).existsAsFile())
        browser.setFileName (choice.name);

    nameField->selectAll();
}

bool FileChooserWindow::hasExtension (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');

    if (dot <= 0)
        return false;

    const auto extension = fileName.substring (dot + 1);
    return extension.isNotEmpty() && ! extension.containsAnyOf (" \t") && extension.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

void FileChooserWindow::choose()
{
    if (nameField == nullptr || ! isCurrentlyModal (false))
        return;

    const auto typed = nameField->getText().trim();

    if (typed.isEmpty())
        return;

    auto target = browser.getRoot().getChildFile (typed);

    // A folder is gone into, never chosen.
    if (target.isDirectory())
    {
        browser.setRoot (target);
        showProposal();
        return;
    }

    if (choice.saving)
    {
        if (choice.extension.isNotEmpty() && ! hasExtension (target.getFileName()))
            target = target.getSiblingFile (target.getFileName().trimCharactersAtEnd (".") + choice.extension);

        if (target.isDirectory())
        {
            browser.setRoot (target);
            showProposal();
            return;
        }

        if (! target.getParentDirectory().isDirectory())
        {
            nameField->selectAll();
            return;
        }
    }
    else if (! target.existsAsFile())
    {
        nameField->selectAll();
        return;
    }

    chosenFile = target;
    exitModalState (1);
}

juce::String FileChooserWindow::getAnswerText() const
{
    return chosenFile != juce::File() ? chosenFile.getFullPathName() : juce::String();
}
} // namespace quarvex::ui
