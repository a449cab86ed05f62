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
// file, before anything changes, and tells the user the reason when it does not. The file chosen last is
// kept under "lastStateFile" in the settings, where the next choice starts.
//
// Message thread only.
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

    // Where the chooser starts: the file chosen last, or the user's documents folder.
    juce::File getLastFile() const;

    // Writes state bytes into the file (see above), unless acceptState refuses them; the result
    // says what went wrong, for the user.
    static juce::Result writeStateFile (const juce::File& file, const juce::MemoryBlock& state);
    // Reads a state file into `state`, which is left alone on failure.
    static juce::Result readStateFile (const juce::File& file, juce::MemoryBlock& state);

    // How the actions ask and tell the user. By default JUCE's file chooser and alert windows,
    // owned here (an answer that arrives after this object is gone does nothing); tests answer
    // here.
    struct Dialogs
    {
        // Lets the user pick a file; the answer is an empty file when cancelled.
        std::function<void (const juce::File& start, std::function<void (const juce::File&)> answer)> chooseFileToSave;
        std::function<void (const juce::File& start, std::function<void (const juce::File&)> answer)> chooseFileToLoad;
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

    std::function<juce::AudioProcessor*()> currentProcessor;
    juce::PropertySet* settings = nullptr;

    std::unique_ptr<juce::FileChooser> chooser;
    AlertDialogs alerts;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StateFileActions)
    JUCE_DECLARE_NON_COPYABLE (StateFileActions)
};
} // namespace quarvex::ui
