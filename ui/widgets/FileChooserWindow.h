#pragma once

#include "ui/widgets/DialogQueue.h"
#include "ui/widgets/QueuedDialogWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui
{
// The window of a dialog of a DialogQueue that chooses a file (its Dialog has a FileChoice):
// JUCE's file browser (the folder's files and sub-folders, the path above, a name field below)
// inside the program's dialog window, with its title, its look-and-feel and its buttons (the
// first button other than result 0 chooses, result 0 cancels).
//
// The name field is the window's field: it holds the proposal and takes the keyboard focus,
// the proposal selected, as soon as the window is on the screen, so a name typed at once
// replaces it. Return in it, the choosing button and a double-click on a file all choose:
// - a name that leads to a folder (typed, or "..") goes into that folder and chooses nothing;
//   the field then holds the proposal again when saving, nothing when opening;
// - saving: the file of the typed name in the folder shown, given the choice's extension when
//   the name has none (a dot followed by a letter-bearing word without spaces); nothing when
//   the name is blank or its folder does not exist;
// - opening: the file of the typed name, only when it exists.
// The window answers the chosen file's full path (result of the choosing button), or nothing
// and result 0 when cancelled (Escape, also from the field). It never asks whether to replace
// a file: the one who asked for the file decides. Message thread only.
class FileChooserWindow : public QueuedDialogWindow,
                          private juce::FileBrowserListener
{
public:
    FileChooserWindow (const DialogQueue::Dialog& dialog, juce::LookAndFeel& lookAndFeel);
    ~FileChooserWindow() override;

    juce::FileBrowserComponent& getBrowser() noexcept { return browser; }

    // What Return in the name field and the choosing button do (see above).
    void choose();

    // The file chosen when the window closed by choosing, else none.
    juce::File getChosenFile() const noexcept { return chosenFile; }

    // Whether a typed name carries an extension of its own.
    static bool hasExtension (const juce::String& fileName);

protected:
    juce::String getAnswerText() const override;

private:
    // juce::FileBrowserListener
    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override { choose(); }
    void browserRootChanged (const juce::File&) override {}

    // Puts the proposal (saving) or nothing (opening) into the field, selected.
    void showProposal();

    DialogQueue::FileChoice choice;
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::TextEditor* nameField = nullptr;
    juce::File chosenFile;

    JUCE_DECLARE_NON_COPYABLE (FileChooserWindow)
};
} // namespace quarvex::ui
