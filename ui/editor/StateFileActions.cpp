/*
 * Turns the two menu actions into chains of asynchronous steps: askToSave or askToLoad builds a
 * Proposal from the remembered path and asks through dialogs, and the chosen file goes to saveTo
 * or loadFrom, which remember it and then write or read it. Every callback holds a weak reference,
 * so an answer that arrives after this object is destroyed does nothing. writeStateFile and
 * readStateFile both pass the bytes through acceptState with whole-file framing, so the check for
 * writing is the same as the check for loading. The default dialogs are routed through
 * currentDialogs, which prefers the active editor's queue to the local alerts.
 */
#include "ui/editor/StateFileActions.h"

#include "core/FileReading.h"
#include "core/FileReplacement.h"
#include "core/StateAcceptance.h"
#include "ui/editor/UserPresets.h"
#include "ui/widgets/DialogHost.h"

namespace quarvex::ui
{
namespace
{
const juce::String lastFileKey ("lastStateFile");

juce::String failure (const juce::String& what, const juce::String& why)
{
    // An empty reason leaves only the heading, with no trailing colon: failure ("Could not save
    // x", why) gives "Could not save x: " + why only when why has text.
    return why.isEmpty() ? what : what + ": " + why;
}
} // namespace

juce::PopupMenu StateFileActions::buildOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveStateItem, TRANS ("Save current state..."));
    menu.addItem (loadStateItem, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetStateItem, TRANS ("Reset to default state"));
    return menu;
}

StateFileActions::StateFileActions (std::function<juce::AudioProcessor*()> processorToUse, juce::PropertySet* settingsToUse)
    : currentProcessor (std::move (processorToUse)), settings (settingsToUse)
{
    installDefaultDialogs();
}

StateFileActions::~StateFileActions()
{
    // Dialogs still open go first; their answers find this object gone.
    masterReference.clear();
    // This call closes only the local queue; dialogs that went to an editor's queue stay open, but
    // their answers still find the weak reference cleared.
    alerts.closeAll();
}

StateFileActions::Proposal StateFileActions::getProposal (bool saving) const
{
    juce::File remembered;

    if (settings != nullptr)
    {
        const auto stored = settings->getValue (lastFileKey);

        // A stored value that is not an absolute path is ignored, and remembered stays a
        // default-constructed File.
        if (juce::File::isAbsolutePath (stored))
            remembered = juce::File (stored);
    }

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The working directory is the fallback and is not checked in turn.
    if (! home.isDirectory())
        home = juce::File::getCurrentWorkingDirectory();

    Proposal proposal { home, {} };
    juce::File file;

    // A remembered folder gives a folder and no file, and a remembered file whose parent still
    // exists gives both. A file in a folder that is gone gives neither, so the chooser starts in
    // the home folder.
    if (remembered.isDirectory())
        proposal.folder = remembered;
    else if (remembered != juce::File() && remembered.getParentDirectory().isDirectory())
    {
        proposal.folder = remembered.getParentDirectory();
        file = remembered;
    }

    // Only a file that holds a state now is proposed: never one that was refused (its folder
    // is where the user looks next), nor one that has changed since.
    juce::MemoryBlock state;

    // readStateFile is the full load check, so opening a chooser reads the remembered file each
    // time. When saving with no file that passes, the name becomes defaultName + fileExtension,
    // "Quarvex state.qvxstate".
    if (file != juce::File() && readStateFile (file, state).wasOk())
        proposal.name = file.getFileName();
    else if (saving)
        proposal.name = juce::String (defaultName) + fileExtension;

    return proposal;
}

void StateFileActions::rememberFile (const juce::File& file)
{
    if (settings != nullptr)
        settings->setValue (lastFileKey, file.getFullPathName());
}

AlertDialogs& StateFileActions::currentDialogs()
{
    // The processor is asked for on every call, so after the standalone window replaces it, the
    // new processor's editor is used; a null anywhere in the chain falls back to alerts.
    if (auto* processor = currentProcessor != nullptr ? currentProcessor() : nullptr)
        if (auto* editor = processor->getActiveEditor())
            if (auto* editorDialogs = DialogHost::dialogsFor (*editor))
                return *editorDialogs;

    return alerts;
}

//==============================================================================
void StateFileActions::askToSave()
{
    const juce::WeakReference<StateFileActions> self (this);
    dialogs.chooseFileToSave (getProposal (true), [self] (const juce::File& file)
    {
        // An empty File is the chooser's answer on cancel.
        if (self != nullptr && file != juce::File())
            self->saveTo (file);
    });
}

void StateFileActions::askToLoad()
{
    const juce::WeakReference<StateFileActions> self (this);
    dialogs.chooseFileToLoad (getProposal (false), [self] (const juce::File& file)
    {
        if (self != nullptr && file != juce::File())
            self->loadFrom (file);
    });
}

void StateFileActions::saveTo (const juce::File& file)
{
    // The file is remembered before the outcome is known, so a refused or failed file is stored
    // too; getProposal then offers only its folder.
    rememberFile (file);

    // Nothing there, or something the writer refuses and explains: no question.
    if (existingPresetFile (file) != ExistingPresetFile::replaceable)
    {
        performSave (file);
        return;
    }

    const juce::WeakReference<StateFileActions> self (this);
    // The file is captured by value, so the answer can still use it after saveTo has returned.
    dialogs.confirm ("Replace state file", "The file " + file.getFullPathName() + " already exists. Replace it with the current state?",
                     "Replace",
                     [self, file] (bool replace)
                     {
                         if (self != nullptr && replace)
                             self->performSave (file);
                     });
}

void StateFileActions::performSave (const juce::File& file)
{
    // With no processor, nothing is written and no message is shown.
    auto* processor = currentProcessor != nullptr ? currentProcessor() : nullptr;

    if (processor == nullptr)
        return;

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // A state that would not load again (none at all, when the processor could not make one
    // that does) never replaces the file.
    const auto result = writeStateFile (file, state);

    // Only failures reach the user; a successful save shows nothing.
    if (result.failed())
        dialogs.showError ("State not saved", result.getErrorMessage());
}

void StateFileActions::loadFrom (const juce::File& file)
{
    rememberFile (file);

    auto* processor = currentProcessor != nullptr ? currentProcessor() : nullptr;

    if (processor == nullptr)
        return;

    juce::MemoryBlock state;
    // On failure state stays untouched, so a refused file never reaches setStateInformation and
    // the processor keeps its current sound.
    const auto result = readStateFile (file, state);

    if (result.failed())
    {
        dialogs.showError ("State not loaded", result.getErrorMessage());
        return;
    }

    processor->setStateInformation (state.getData(), (int) state.getSize());
}

//==============================================================================
juce::Result StateFileActions::writeStateFile (const juce::File& file, const juce::MemoryBlock& state)
{
    quarvex::state::Sound sound;

    // sound is filled only as part of the check and then dropped. The empty-state message is
    // chosen when getStateInformation produced no bytes at all, and the other message carries
    // acceptState's reason.
    if (const auto check = quarvex::state::acceptState (state.getData(), state.getSize(), sound, quarvex::state::Framing::wholeFile);
        check.failed())
        return juce::Result::fail (failure ("Could not save " + file.getFullPathName(),
                                            state.isEmpty() ? juce::String ("Quarvex could not make a state of the current sound that loads again; the file is left as it was")
                                                            : "the state would not load again (" + check.getErrorMessage() + "); the file is left as it was"));

    const auto result = quarvex::files::replaceFileContent (file, state.getData(), state.getSize());

    if (result.failed())
        return juce::Result::fail (failure ("Could not save " + file.getFullPathName(), result.getErrorMessage()));

    return juce::Result::ok();
}

juce::Result StateFileActions::readStateFile (const juce::File& file, juce::MemoryBlock& state)
{
    const auto what = "Could not load " + file.getFullPathName();
    const auto content = quarvex::files::readRegularFile (file, quarvex::state::maxStateFileBytes);

    // Any outcome other than read is worded by reasonNotRead, which is given the size limit in
    // KiB; the integer division rounds a limit that is not a multiple of 1024 down.
    if (content.outcome != quarvex::files::FileContent::Outcome::read)
        return juce::Result::fail (failure (what, quarvex::files::reasonNotRead (content, "a saved state can be ("
                                                                                    + juce::String ((int) (quarvex::state::maxStateFileBytes / 1024))
                                                                                    + " KiB)")));

    // The rule every loaded state passes, with the file holding the state and nothing else.
    quarvex::state::Sound sound;
    const auto& bytes = content.bytes;

    if (const auto accepted = quarvex::state::acceptState (bytes.getData(), bytes.getSize(), sound, quarvex::state::Framing::wholeFile);
        accepted.failed())
        return juce::Result::fail (failure (what, accepted.getErrorMessage()));

    // This is the only place state is assigned, after both checks, which keeps the caller's block
    // as it was on every failure path.
    state = bytes;
    return juce::Result::ok();
}

//==============================================================================
void StateFileActions::installDefaultDialogs()
{
    const juce::WeakReference<StateFileActions> self (this);

    // choose is a factory: each call returns a chooser bound to one title, one button text and one
    // direction, so the save and load choosers share a single body.
    const auto choose = [self] (const juce::String& title, const juce::String& okText, bool saving)
    {
        return [self, title, okText, saving] (const Proposal& proposal, std::function<void (const juce::File&)> answer)
        {
            // Checked when the chooser is called and again in its answer, since the object can be
            // destroyed while the dialog is open.
            if (self == nullptr)
                return;

            DialogQueue::FileChoice choice;
            choice.saving = saving;
            choice.folder = proposal.folder;
            choice.name = proposal.name;
            // Every file is listed: states saved before they had an extension of their own too.
            choice.patterns = "*";
            choice.extension = fileExtension;

            // currentDialogs is looked up when the user is asked, not when the dialogs are
            // installed, so the dialog goes to whichever editor exists at that moment.
            self->currentDialogs().chooseFile ({ title, choice, okText }, [self, answer] (const juce::File& chosen)
            {
                if (self != nullptr)
                    answer (chosen);
            });
        };
    };

    // This program asks itself before a file is replaced, as it does for presets.
    dialogs.chooseFileToSave = choose (TRANS ("Save current state"), TRANS ("Save"), true);
    dialogs.chooseFileToLoad = choose (TRANS ("Load a saved state"), TRANS ("Load"), false);

    // confirm and showError forward in the same way at call time; once the object is gone, the
    // request is dropped and confirm's answer is never called.
    dialogs.confirm = [self] (const juce::String& title, const juce::String& question, const juce::String& yesText,
                              std::function<void (bool)> answer)
    {
        if (self != nullptr)
            self->currentDialogs().confirm (title, question, yesText, std::move (answer));
    };

    dialogs.showError = [self] (const juce::String& title, const juce::String& message)
    {
        if (self != nullptr)
            self->currentDialogs().showError (title, message);
    };
}
} // namespace quarvex::ui
