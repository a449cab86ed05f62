#pragma once

#include "ui/widgets/AlertDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quarvex::ui
{
// The standalone program's options menu and its two state-file actions, "Save current state..."
// and "Load a saved state...". A state file holds the processor's host state bytes ("VC2!", the
// text's length, the XML text, a zero byte), exactly as the program saved them.
//
// Saving asks before it replaces a file, writes through the program's safe file writer (a
// read-only file is never replaced, a link is written through and stays a link, and on any
// failure the old file stays whole) and tells the user why it failed; a state that would not
// load again is never written. Loading reads only a regular file of at most
// quarvex::state::maxStateFileBytes, takes it only as quarvex::state::acceptState takes a whole
// file, before anything changes, and tells the user the reason when it does not.
//
// The file chosen last is kept under "lastStateFile" in the settings. The choosers propose a
// file name in a folder that exists, never a folder's name: that file in its folder while it
// holds a state; after a file that holds none (refused, or changed since), its folder and no
// name of it; else the home folder. A name typed without an extension is saved with
// fileExtension.
//
// The dialogs (the chooser, the questions, the messages) wait their turn in the dialog queue of
// the processor's editor while it has one, with the editor's others, in its look; else in a
// queue of their own in the program's look. Message thread only.
class StateFileActions
{
public:
    // The options menu's item ids, as JUCE's standalone window numbers them.
    enum MenuItem
    {
        audioSettingsItem = 1,
        saveStateItem = 2,
        loadStateItem = 3,
        resetStateItem = 4
    };

    // The options menu: "Audio/MIDI Settings...", "Save current state...", "Load a saved
    // state..." and "Reset to default state", with separators between the three groups.
    static juce::PopupMenu buildOptionsMenu();

    // The processor is asked for each time (the standalone window replaces it on a reset); the
    // settings may be null.
    StateFileActions (std::function<juce::AudioProcessor*()> currentProcessor, juce::PropertySet* settings);
    ~StateFileActions();

    // The menu items: choose a file, then saveTo or loadFrom it.
    void askToSave();
    void askToLoad();

    // Saves the processor's state into the file, asking first when one is there to replace.
    void saveTo (const juce::File& file);
    // Loads the state in the file into the processor.
    void loadFrom (const juce::File& file);

    // The extension of a state file saved under a name typed without one.
    static constexpr const char* fileExtension = ".qvxstate";
    // The name proposed for a state file when there is no file of the user's to propose.
    static constexpr const char* defaultName = "Quarvex state";

    // Where a chooser starts and the name in its field.
    struct Proposal
    {
        juce::File folder;   // exists (unless the home folder itself does not)
        juce::String name;   // a file's name; empty for none
    };
    // For saving: always a name, the default name (with fileExtension) when there is no file of
    // the user's. For loading: the name of the file last saved or loaded while it still holds
    // a state, else none.
    Proposal getProposal (bool saving) const;

    // Writes state bytes into the file (see above), unless acceptState refuses them; the result
    // says what went wrong, for the user.
    static juce::Result writeStateFile (const juce::File& file, const juce::MemoryBlock& state);
    // Reads a state file into `state`, which is left alone on failure.
    static juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state);

    // How the actions ask and tell the user. By default the program's file chooser and alert
    // windows, in the editor's dialog queue or in one owned here (an answer that arrives after
    // this object or the editor is gone does nothing); tests answer here.
    struct Dialogs
    {
        // Lets the user pick a file; the answer is an empty file when cancelled.
        std::function<void (const Proposal& proposal, std::function<void (const juce::File&)> answer)> chooseFileToSave;
        std::function<void (const Proposal& proposal, std::function<void (const juce::File&)> answer)> chooseFileToLoad;
        // Asks a yes/no question.
        std::function<void (const juce::String& title, const juce::String& question, const juce::String& yesText,
                            std::function<void (bool)> answer)> confirm;
        std::function<void (const juce::String& title, const juce::String& message)> showError;
    };
    Dialogs dialogs;

private:
    void installDefaultDialogs();
    void rememberFile (const juce::File& file);
    void performSave (const juce::File& file);
    // The dialogs of the processor's editor, else the ones owned here.
    AlertDialogs& currentDialogs();

    std::function<juce::AudioProcessor*()> currentProcessor;
    juce::PropertySet* settings = nullptr;

    AlertDialogs alerts;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StateFileActions)
    JUCE_DECLARE_NON_COPYABLE (StateFileActions)
};
} // namespace quarvex::ui
