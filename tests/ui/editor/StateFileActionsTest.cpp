/*
 * Drives StateFileActions against a real QuarvexAudioProcessor, with every dialog replaced by a
 * lambda that records what it is shown and answers at once. askToSave and askToLoad call the
 * chooser lambda, which hands back fileToChoose inside the call, so each action has finished when
 * it returns; an empty juce::File plays a cancelled chooser. The fixture's PropertySet keeps the
 * last file under "lastStateFile", and the proposal tests read it back through getProposal and a
 * restarted StateFileActions. A few tests build their own actions on another processor, and the
 * last one runs the editor's real dialog queue.
 */
#include "ui/editor/StateFileActions.h"
#include "core/QuarvexAudioProcessor.h"
#include "core/StateAcceptance.h"
#include "ui/widgets/DialogHost.h"
#include "support/DialogTestSupport.h"
#include "support/JuceTestEnvironment.h"
#include "support/LargestSound.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using quarvex::ui::StateFileActions;

namespace
{
// The actions on a processor, with a folder of the test's own and the dialogs answered by the
// test: a file for each chooser, yes or no for questions, and the errors collected.
struct StateFileActionsTest : ::testing::Test
{
    // While the fixture lives the home folder is a temporary one, so proposals that fall back to
    // home point into it; the choosers test asserts that getSpecialLocation returns home.folder.
    testfiles::ScopedTemporaryHome home;
    // Each test gets a fresh folder, removed again in the destructor.
    juce::File folder = testfiles::makeTemporaryFolder ("quarvex-state-files");
    QuarvexAudioProcessor processor;
    juce::PropertySet settings;
    // The actions get a function that returns the processor, not the processor itself, and a
    // pointer to the settings. It is declared after both, so both exist when it is built.
    StateFileActions actions { [this] { return &processor; }, &settings };

    // The file every chooser answers with; a default-constructed File means the user cancelled.
    juce::File fileToChoose;
    // The answer to every confirm question, so a test can refuse a replace and then accept it.
    bool replaceAnswer = true;
    juce::StringArray questions, errors;
    // Every Proposal a chooser received, in call order. Save and load share one lambda, so a save
    // proposal and a load proposal land here side by side.
    std::vector<StateFileActions::Proposal> proposals;

    StateFileActionsTest()
    {
        // The answer is called before the lambda returns, which makes askToSave and askToLoad
        // synchronous in these tests.
        actions.dialogs.chooseFileToSave = [this] (const StateFileActions::Proposal& proposal, std::function<void (const juce::File&)> answer)
        {
            proposals.push_back (proposal);
            answer (fileToChoose);
        };
        // The load chooser is a copy of the save lambda, so fileToChoose and proposals serve both.
        actions.dialogs.chooseFileToLoad = actions.dialogs.chooseFileToSave;
        // Only the question text, the second argument, is kept; the tests search it for the file's
        // path.
        actions.dialogs.confirm = [this] (const juce::String&, const juce::String& question, const juce::String&, std::function<void (bool)> answer)
        {
            questions.add (question);
            answer (replaceAnswer);
        };
        // Title and message are joined with ": ", which gives checks such as "State not saved:
        // Could not save <path>: <reason>".
        actions.dialogs.showError = [this] (const juce::String& title, const juce::String& message) { errors.add (title + ": " + message); };
    }

    ~StateFileActionsTest() override
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        folder.deleteRecursively();
    }

    void set (const char* id, float value)
    {
        // The plain value is mapped through the parameter's own range and sent as a host-notified
        // change. An id the tree does not know gives a null parameter here.
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Reads the atomic raw value in plain units, so it compares directly with what set took.
    float value (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    juce::MemoryBlock currentState()
    {
        // The processor's own serialized bytes; saved files are compared with these byte for byte.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    static void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // On failure the ASSERT ends only this helper, and the calling test goes on.
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    void save (const juce::File& file)
    {
        // The answer has to be set first, because askToSave asks the chooser straight away and the
        // chooser reads fileToChoose during that call.
        fileToChoose = file;
        actions.askToSave();
    }

    void load (const juce::File& file)
    {
        fileToChoose = file;
        actions.askToLoad();
    }
};

// State bytes with their length field set to `length`.
juce::MemoryBlock withLengthField (juce::MemoryBlock bytes, juce::uint32 length)
{
    // Writes `length` little-endian into bytes 4 to 7, just after the four magic bytes; for
    // example 0x01020304 becomes 04 03 02 01. The block must hold at least 8 bytes.
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    for (int i = 0; i < 4; ++i)
        data[4 + i] = (juce::uint8) (length >> (8 * i));
    return bytes;
}

// A parameter document whose root has `count` attributes of `length` characters each.
juce::String rootWithAttributes (int count, int length)
{
    juce::String attributes;
    // Each pass adds ` a<i>="vv…v"`. With count 2 and length 3 this gives ` a0="vvv" a1="vvv"`,
    // and because the names a0, a1 … all differ, count adds that many distinct names.
    for (int i = 0; i < count; ++i)
        attributes << " a" << i << "=\"" << juce::String::repeatedString ("v", length) << "\"";
    // One PARAM for drive, so the document is otherwise a plain sound.
    return "<PARAMS" + attributes + "><PARAM id=\"drive\" value=\"1\"/></PARAMS>";
}

// The program's own state bytes around other XML text.
juce::MemoryBlock stateAround (const juce::String& xmlText)
{
    // The layout is four magic bytes, a 32-bit little-endian length, the UTF-8 text and one zero
    // byte. Example: "<a/>" gives 4 + 4 + 4 + 1 = 13 bytes with a length field of 4.
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    const auto utf8 = xmlText.toUTF8();
    out.write ("VC2!", 4);
    // sizeInBytes counts the terminating null, so 1 is taken off here and in the write below. The
    // zero byte is then written once, on its own.
    out.writeInt ((int) utf8.sizeInBytes() - 1);
    out.write (utf8.getAddress(), utf8.sizeInBytes() - 1);
    out.writeByte (0);
    return bytes;
}
} // namespace

TEST (StateFileActionsMenu, OffersJucesFourItemsInTheirGroups)
{
    juce::StringArray items;
    const auto menu = StateFileActions::buildOptionsMenu();

    // Collects each item as "id text", or "--" for a separator, and checks that every item is
    // enabled and none is ticked.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("--") : juce::String (item.itemID) + " " + item.text);
        EXPECT_TRUE (item.isSeparator || item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }

    EXPECT_EQ (items, juce::StringArray ({ "1 Audio/MIDI Settings...", "--", "2 Save current state...", "3 Load a saved state...", "--",
                                           "4 Reset to default state" }));
}

// Save, change a knob, load back: the knob returns, and the file is the processor's state bytes.
TEST_F (StateFileActionsTest, ASavedStateLoadsBackTheSound)
{
    set ("filterCutoff", 812.5f);
    processor.setPresetName ("my state");
    const auto file = folder.getChildFile ("session.qvx");

    // The file does not exist yet, so no replace question is expected.
    save (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_EQ (bytesOf (file), currentState());
    // After a save the path is kept in the settings, and the next save proposal points at that
    // folder and name.
    EXPECT_EQ (settings.getValue ("lastStateFile"), file.getFullPathName());
    EXPECT_EQ (actions.getProposal (true).folder, folder);
    EXPECT_EQ (actions.getProposal (true).name, "session.qvx");

    set ("filterCutoff", 5000.0f);
    processor.setPresetName ("changed");
    // Loading restores the preset name as well as the parameter.
    load (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_FLOAT_EQ (value ("filterCutoff"), 812.5f);
    EXPECT_EQ (processor.getPresetName(), "my state");

    // A cancelled chooser does nothing and says nothing.
    set ("filterCutoff", 5000.0f);
    // An empty File is a cancelled chooser: nothing is written or loaded, no error is shown, and
    // lastStateFile still names the earlier file.
    save (juce::File());
    load (juce::File());
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_FLOAT_EQ (value ("filterCutoff"), 5000.0f);
    EXPECT_EQ (settings.getValue ("lastStateFile"), file.getFullPathName());
}

// Saving over a file asks first; refused, the file keeps its bytes.
TEST_F (StateFileActionsTest, SavingOverAFileAsksFirst)
{
    const auto file = folder.getChildFile ("old.qvx");
    // Text that is no state at all; the refused replace must leave it exactly as it is.
    ASSERT_TRUE (file.replaceWithText ("old content"));

    replaceAnswer = false;
    save (file);
    ASSERT_EQ (questions.size(), 1);
    // The question names the full path of the file it would replace.
    EXPECT_TRUE (questions[0].contains (file.getFullPathName())) << questions[0];
    EXPECT_EQ (file.loadFileAsString(), "old content");
    EXPECT_TRUE (errors.isEmpty());

    replaceAnswer = true;
    // This time the answer is yes, so a second question is asked and the state bytes replace the
    // text.
    save (file);
    EXPECT_EQ (questions.size(), 2);
    EXPECT_EQ (bytesOf (file), currentState());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

// A link is written through and stays a link.
TEST_F (StateFileActionsTest, ALinkedStateFileIsWrittenThroughItsLink)
{
    const auto target = folder.getChildFile ("real.qvx");
    const auto link = folder.getChildFile ("link.qvx");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // The link points at an existing file, so the save goes through the replace question.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    save (link);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    // The link itself is still there as a link, and the bytes have landed in its target.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (bytesOf (target), currentState());
}

// What cannot be replaced is reported without a question, and what was there stays as it was.
TEST_F (StateFileActionsTest, AFailedSaveSaysWhyAndKeepsTheOldFile)
{
    const auto readOnly = folder.getChildFile ("read-only.qvx");
    ASSERT_TRUE (readOnly.replaceWithText ("kept"));
    // A mode of 0444 leaves the owner no write permission, so the replace has to fail.
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);

    const auto inTheWay = folder.getChildFile ("folder.qvx");
    // A directory named like the file the save wants to write.
    ASSERT_TRUE (inTheWay.createDirectory());

    const auto full = folder.getChildFile ("full.qvx");
    ASSERT_TRUE (full.replaceWithText ("kept"));

    // why is the text the error must contain. noWrites marks the one case run under
    // ScopedNoFileWrites; its why is empty, and contains ("") always holds, so for that case only
    // the error's prefix is checked.
    struct Case { const char* name; juce::File file; const char* why; bool noWrites; };
    const Case cases[] {
        { "read-only", readOnly, "the file is read-only", false },
        { "a folder in the way", inTheWay, "a folder of that name is in the way", false },
        { "a write that fails (full disk)", full, "", true },
        { "no such folder", folder.getChildFile ("none/x.qvx"), "does not exist", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        errors.clear();
        questions.clear();

        struct stat before {};
        // Records whether the path exists and its mode, so that afterwards neither can have
        // changed (for example read-only.qvx keeps 0444).
        const bool existed = ::stat (c.file.getFullPathName().toRawUTF8(), &before) == 0;
        const auto bytesBefore = c.file.existsAsFile() ? bytesOf (c.file) : juce::MemoryBlock();

        if (c.noWrites)
        {
            const testfiles::ScopedNoFileWrites noWrites;
            save (c.file);
        }
        else
        {
            save (c.file);
        }

        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].startsWith ("State not saved: Could not save " + c.file.getFullPathName() + ": ")) << errors[0];
        EXPECT_TRUE (errors[0].contains (c.why)) << errors[0];
        // Only full.qvx is an existing writable file, so only that case reaches the replace
        // question; the others fail before anything is asked.
        EXPECT_TRUE (c.noWrites ? questions.size() == 1 : questions.isEmpty());

        struct stat after {};
        EXPECT_EQ (::stat (c.file.getFullPathName().toRawUTF8(), &after) == 0, existed);

        if (existed)
        {
            EXPECT_EQ (after.st_mode, before.st_mode);
            // For the folder case only the mode is compared, because it holds no bytes to compare.
            if (c.file.existsAsFile())
            {
                EXPECT_EQ (bytesOf (c.file), bytesBefore);
            }
        }
    }

    // Nothing of a failed save is left in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 3);
    // No hidden entries either, so no dot-file is left behind by any failed save.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

// Files that are no state this program can read are refused with a reason, and the sound, its
// name and its learned controllers stay as they were. None of them hangs or floods the program.
TEST_F (StateFileActionsTest, HostileAndDamagedFilesAreRefusedWithAReason)
{
    set ("drive", 3.0f);
    processor.setPresetName ("kept");
    const auto good = currentState();
    // The 9 bytes are the 4 magic bytes, the 4-byte length field and the closing zero. The result
    // is the value the good bytes carry in their length field, and the cases below move it by one
    // either way.
    const auto goodLength = (juce::uint32) good.getSize() - 9;

    const auto write = [this] (const char* name, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (name);
        writeBytes (file, bytes);
        return file;
    };

    const auto fifo = folder.getChildFile ("fifo.qvx");
    // A FIFO has no data, and reading it would block until a writer appears.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.getChildFile ("zero.qvx");
    // A link to a device whose reads never reach an end of file.
    ASSERT_EQ (::symlink ("/dev/zero", device.getFullPathName().toRawUTF8()), 0);
    const auto dangling = folder.getChildFile ("dangling.qvx");
    ASSERT_EQ (::symlink (folder.getChildFile ("gone").getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()), 0);

    // Larger than the cap, without writing that much (a sparse file).
    const auto oversize = folder.getChildFile ("oversize.qvx");
    writeBytes (oversize, good);
    // Truncating up to the cap plus one byte makes the file that long without writing the bytes.
    ASSERT_EQ (::truncate (oversize.getFullPathName().toRawUTF8(), (off_t) quarvex::state::maxStateFileBytes + 1), 0);

    // The first half of the good bytes: the length field now promises more than follows.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
    juce::MemoryBlock trailing (good);
    // Four bytes after the closing zero.
    trailing.append ("junk", 4);
    juce::MemoryBlock noZero (good);
    // The last byte, the closing zero, becomes a space.
    static_cast<char*> (noZero.getData())[noZero.getSize() - 1] = ' ';
    juce::MemoryBlock wrongMagic (good);
    // The fourth magic byte is changed.
    static_cast<char*> (wrongMagic.getData())[3] = '?';
    // A quote where a parameter's id should begin.
    juce::MemoryBlock damagedText (good);
    const std::string raw (static_cast<const char*> (damagedText.getData()), damagedText.getSize());
    const auto paramAt = raw.find ("<PARAM id=");
    ASSERT_NE (paramAt, std::string::npos);
    // Offset 7 from "<PARAM id=" is the 'i' of "id", so the text reads `<PARAM "d=` and the XML is
    // no longer well-formed.
    static_cast<char*> (damagedText.getData())[paramAt + 7] = '"';

    const auto empty = folder.getChildFile ("empty.qvx");
    // A file of zero bytes.
    ASSERT_TRUE (empty.create());

    struct Case { const char* name; juce::File file; const char* why; };
    const Case cases[] {
        { "a FIFO", fifo, "it is not a regular file" },
        { "a link to a device", device, "it is not a regular file" },
        { "a folder", folder, "it is not a regular file" },
        { "missing", folder.getChildFile ("missing.qvx"), "the file does not exist" },
        { "a link that leads nowhere", dangling, "the file does not exist" },
        { "larger than the cap", oversize, "it is larger than a saved state can be (128 KiB)" },
        { "empty", empty, "it is not a Quarvex state file" },
        { "a preset file", write ("preset.qvx", juce::MemoryBlock ("<?xml version=\"1.0\"?><PARAMS/>", 30)), "it is not a Quarvex state file" },
        { "a wrong magic", write ("magic.qvx", wrongMagic), "it is not a Quarvex state file" },
        { "cut short", write ("truncated.qvx", truncated), "it is damaged or cut short" },
        { "a length field too large", write ("long-field.qvx", withLengthField (good, goodLength + 1)), "it is damaged or cut short" },
        { "a length field too small", write ("short-field.qvx", withLengthField (good, goodLength - 1)), "it is damaged or cut short" },
        { "a length field of 4 GiB", write ("huge-field.qvx", withLengthField (good, 0xffffffffu)), "it is damaged or cut short" },
        { "bytes after the state", write ("trailing.qvx", trailing), "it is damaged or cut short" },
        { "no closing zero byte", write ("no-zero.qvx", noZero), "it is damaged or cut short" },
        { "damaged text", write ("damaged.qvx", damagedText), "its XML is broken (line 1: not well-formed (invalid token))" },
        { "a DOCTYPE", write ("doctype.qvx", stateAround ("<!DOCTYPE PARAMS [<!ENTITY a \"b\">]><PARAMS/>")), "it declares a document type" },
        { "another root", write ("root.qvx", stateAround ("<PATCH><PARAM id=\"drive\" value=\"1\"/></PATCH>")), "its root is <PATCH>, where a Quarvex sound has <PARAMS>" },
        // Read, but no sound: the reason, with a name from the file cut short.
        { "1,000 attributes of 64 characters", write ("attributes.qvx", stateAround (rootWithAttributes (1000, 64))),
          "it holds more than a sound can keep (64 KiB)" },
        { "more names than a save may write", write ("names.qvx", stateAround (rootWithAttributes (1018, 1))),
          "it uses more different names than a saved sound may have (1024)" },
        { "a root tag of 100,000 characters", write ("tag.qvx", stateAround ("<" + juce::String::repeatedString ("T", 100000) + "/>")),
          "its root is <TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\u2026>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        errors.clear();
        load (c.file);

        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].startsWith ("State not loaded: Could not load " + c.file.getFullPathName() + ": ")) << errors[0];
        EXPECT_TRUE (errors[0].contains (juce::CharPointer_UTF8 (c.why))) << errors[0];
        // Keeps the message under the path's length plus 200 characters, so text taken from a
        // file, such as the 100,000-character tag, cannot swell it.
        EXPECT_LT (errors[0].length(), c.file.getFullPathName().length() + 200);
        // The processor's bytes still match the state from before the load, byte for byte.
        EXPECT_EQ (currentState(), good);
        EXPECT_EQ (processor.getPresetName(), "kept");
    }

    // The good bytes themselves load.
    errors.clear();
    set ("drive", 1.0f);
    // drive was moved to 1 first, so a value of 3 afterwards shows that the load really happened.
    load (write ("good.qvx", good));
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_FLOAT_EQ (value ("drive"), 3.0f);
}

// The largest sound the program takes goes through a state file and comes back value for value.
TEST_F (StateFileActionsTest, TheLargestSoundComesBackWholeThroughAStateFile)
{
    const auto largest = teststate::largestAcceptedState();
    // Puts the largest accepted state into the fixture's processor, then saves it through the
    // chooser path.
    processor.setStateInformation (largest.getData(), (int) largest.getSize());
    const auto saved = currentState();
    const auto file = folder.getChildFile ("largest.qvx");
    save (file);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (bytesOf (file), saved);

    QuarvexAudioProcessor other;
    // A second processor with no settings. Its error dialog is the fixture's, so its errors land
    // in the same list; loadFrom takes the file directly, so no chooser is needed.
    StateFileActions otherActions ([&other] { return &other; }, nullptr);
    otherActions.dialogs.showError = actions.dialogs.showError;
    otherActions.loadFrom (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    // Compares every parameter by id in normalised form, then checks that the second processor
    // serializes to the same bytes.
    for (auto* parameter : processor.getParameterList())
        EXPECT_EQ (parameter->getValue(), other.parameters.getParameter (parameter->getParameterID())->getValue()) << parameter->getParameterID();
    juce::MemoryBlock again;
    other.getStateInformation (again);
    EXPECT_EQ (again, saved);
}

// A preset whose root carries as many names as the reader takes is refused (a save could not
// write it); whatever the sound, "Save current state..." over a file leaves a state that loads.
TEST_F (StateFileActionsTest, ASaveOverAFileAfterAPresetOfManyNamesLoadsBack)
{
    const auto file = folder.getChildFile ("session.qvx");
    set ("drive", 2.0f);
    // A state file exists first, so each later save goes through the replace question, which the
    // fixture answers yes.
    save (file);
    ASSERT_TRUE (errors.isEmpty());

    // 1,024 names in all: "PARAMS", "PARAM", "id", "value", "displayName" and 1,019 more.
    const auto preset = quarvex::state::parseDocument (rootWithAttributes (1019, 1).replace ("<PARAMS", "<PARAMS displayName=\"wide\""));
    ASSERT_NE (preset, nullptr);
    // The reader refuses the preset, so the processor keeps its sound; drive is then moved to 5 by
    // hand.
    EXPECT_FALSE (processor.applyStateXml (*preset));
    set ("drive", 5.0f);

    save (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    set ("drive", 0.0f);
    load (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_FLOAT_EQ (value ("drive"), 5.0f);
}

// A state that would not load again (none at all, or damaged) never replaces a file: the old
// one stays whole, and the user is told why.
TEST_F (StateFileActionsTest, AStateThatWouldNotLoadAgainIsNeverWritten)
{
    // Serializes to whatever bytes the test puts in state, so the actions can be handed a state
    // that would not load again.
    struct Unsaveable final : QuarvexAudioProcessor
    {
        juce::MemoryBlock state;
        void getStateInformation (juce::MemoryBlock& destData) override { destData = state; }
    };

    Unsaveable unsaveable;
    StateFileActions unsaveableActions ([&unsaveable] { return &unsaveable; }, nullptr);
    // Copies all of the fixture's dialog answers, so errors and questions are recorded as before.
    unsaveableActions.dialogs = actions.dialogs;

    const auto file = folder.getChildFile ("old.qvx");
    const auto old = currentState();
    writeBytes (file, old);

    // Two cases: no bytes at all, and a state whose PARAM element is never closed before
    // </PARAMS>.
    for (const auto& bytes : { juce::MemoryBlock(), stateAround ("<PARAMS><PARAM id=\"drive\" value=\"1\"></PARAMS>") })
    {
        // The trace names the case by its size; the empty one shows 0.
        SCOPED_TRACE ((int) bytes.getSize());
        errors.clear();
        unsaveable.state = bytes;
        unsaveableActions.saveTo (file);

        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].startsWith ("State not saved: Could not save " + file.getFullPathName() + ": ")) << errors[0];
        EXPECT_TRUE (errors[0].contains ("the file is left as it was")) << errors[0];
        EXPECT_EQ (bytesOf (file), old);
    }

    // Only old.qvx remains; this count includes hidden entries, so no temporary file is left.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// The processor is asked for at each action: the standalone window makes a new one on a reset.
TEST (StateFileActionsProcessor, EachActionUsesTheProcessorOfThatMoment)
{
    const auto folder = testfiles::makeTemporaryFolder ("quarvex-state-files");
    // The first processor lives on the heap so it can be destroyed before the load.
    auto first = std::make_unique<QuarvexAudioProcessor>();
    QuarvexAudioProcessor* current = first.get();
    // The function captures current by reference, so reassigning current redirects every later
    // action.
    StateFileActions actions ([&current] { return current; }, nullptr);
    juce::StringArray errors;
    actions.dialogs.showError = [&errors] (const juce::String&, const juce::String& message) { errors.add (message); };

    auto* cutoff = first->parameters.getParameter ("filterCutoff");
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (812.5f));
    const auto file = folder.getChildFile ("s.qvx");
    actions.saveTo (file);

    // The first processor is gone, so the load can only have reached the second one.
    first = nullptr;
    QuarvexAudioProcessor second;
    current = &second;
    actions.loadFrom (file);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_FLOAT_EQ (second.parameters.getRawParameterValue ("filterCutoff")->load(), 812.5f);

    // Without settings the chooser starts in the home folder.
    EXPECT_EQ (actions.getProposal (true).folder, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    folder.deleteRecursively();
}

// What the choosers propose: a file name in a folder that exists, never a folder's name, never
// a file that was just refused (nor one kept as the last file by an older version); the home
// folder when nothing better is known. Saving always proposes a name, loading only a file that
// holds a state.
TEST_F (StateFileActionsTest, TheChoosersProposeAFileNameInAFolderThatExists)
{
    const auto homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_EQ (homeFolder, home.folder);
    // The name proposed when nothing better is known: defaultName followed by fileExtension.
    const juce::String defaultName = juce::String (StateFileActions::defaultName) + StateFileActions::fileExtension;

    const auto saved = folder.getChildFile ("session.qvxstate");
    const auto presetFolder = home.userPresetFolder();
    ASSERT_TRUE (presetFolder.createDirectory());
    const auto preset = presetFolder.getChildFile ("bass.xml");
    // A preset document in the user preset folder; a load refuses it.
    ASSERT_TRUE (preset.replaceWithText ("<?xml version=\"1.0\"?>\n<PARAMS displayName=\"bass\"/>"));
    // A file inside a folder that does not exist.
    const auto gone = folder.getChildFile ("gone/x.qvxstate");

    // before sets up one situation; folder is the folder both proposals must name, and saveName
    // and loadName are the names the save and load choosers must get (empty for none).
    struct Case
    {
        const char* name;
        std::function<void()> before;
        juce::File folder;
        juce::String saveName, loadName;
    };
    const Case cases[] {
        { "fresh home", [] {}, homeFolder, defaultName, "" },
        { "fresh home with a Documents folder", [&] { homeFolder.getChildFile ("Documents").createDirectory(); }, homeFolder, defaultName, "" },
        { "after a save", [&] { save (saved); }, folder, "session.qvxstate", "session.qvxstate" },
        { "after a load", [&] { load (saved); }, folder, "session.qvxstate", "session.qvxstate" },
        { "after a refused load of a preset", [&] { load (preset); }, presetFolder, defaultName, "" },
        { "a refused file kept by an older version", [&] { settings.setValue ("lastStateFile", preset.getFullPathName()); },
          presetFolder, defaultName, "" },
        { "the last file's folder is gone", [&] { settings.setValue ("lastStateFile", gone.getFullPathName()); }, homeFolder, defaultName, "" },
        { "the last file is a folder now", [&] { settings.setValue ("lastStateFile", folder.getFullPathName()); }, folder, defaultName, "" },
        { "no absolute path", [&] { settings.setValue ("lastStateFile", "session.qvxstate"); }, homeFolder, defaultName, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case first saves a fresh state file, then clears the settings that save wrote, so
        // only before decides what is kept.
        settings.clear();
        errors.clear();
        saved.deleteFile();
        save (saved);
        settings.clear();

        c.before();
        proposals.clear();
        // Both choosers are cancelled, so asking for the proposals changes nothing.
        fileToChoose = juce::File();   // cancelled: nothing changes
        actions.askToSave();
        actions.askToLoad();
        // proposals[0] comes from the save chooser and proposals[1] from the load chooser.
        ASSERT_EQ (proposals.size(), 2u);

        for (const auto& p : proposals)
        {
            EXPECT_EQ (p.folder, c.folder);
            EXPECT_TRUE (p.folder.isDirectory());
            // A proposed name never names a folder that exists inside the proposed folder.
            EXPECT_TRUE (p.name.isEmpty() || ! p.folder.getChildFile (p.name).isDirectory()) << p.name;
        }

        EXPECT_EQ (proposals[0].name, c.saveName);
        EXPECT_EQ (proposals[1].name, c.loadName);

        // The same after a restart: what is kept is in the settings.
        StateFileActions restarted ([this] { return &processor; }, &settings);
        EXPECT_EQ (restarted.getProposal (true).folder, c.folder);
        EXPECT_EQ (restarted.getProposal (true).name, c.saveName);
    }
}

// The program's choosers, questions and messages wait in the dialog queue of the processor's
// editor, with its other dialogs: the save chooser proposes its file there, a name typed into
// it saves the state, and a refusal is told there.
TEST (StateFileActionsDialogs, TheyWaitInTheEditorsDialogQueue)
{
    testfiles::ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    // A real editor, whose DialogHost owns the queue the actions' default dialogs are checked
    // against.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto* editorDialogs = quarvex::ui::DialogHost::dialogsFor (*editor);
    ASSERT_NE (editorDialogs, nullptr);
    // Watches the editor's queue, and types into and clicks whichever dialog is showing.
    dialogtest::PresentedDialogs presented (editorDialogs->getQueue());

    juce::PropertySet settings;
    // No dialog lambdas are set here, so the actions use their own dialogs.
    StateFileActions actions ([&processor] { return &processor; }, &settings);

    actions.askToSave();
    EXPECT_EQ (presented.showingTitle(), "Save current state");
    ASSERT_FALSE (presented.presented.empty());
    const auto& choice = presented.presented.back().dialog.fileChoice;
    ASSERT_TRUE (choice.has_value());
    EXPECT_TRUE (choice->saving);
    EXPECT_EQ (choice->folder, home.folder);
    EXPECT_EQ (choice->name, juce::String (StateFileActions::defaultName) + StateFileActions::fileExtension);
    EXPECT_EQ (choice->extension, StateFileActions::fileExtension);

    const auto file = home.folder.getChildFile ("mystate.qvxstate");
    // The typed file does not exist yet, so Save writes it with no replace question and nothing is
    // left showing.
    presented.type (file.getFullPathName());
    presented.click ("Save");
    EXPECT_EQ (presented.showingTitle(), "(none)");

    juce::MemoryBlock saved, current;
    ASSERT_TRUE (file.loadFileAsData (saved));
    processor.getStateInformation (current);
    EXPECT_EQ (saved, current);

    const auto notAState = home.folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notAState.replaceWithText ("notes"));
    // notes.txt holds plain text, so the load is refused and an error titled "State not loaded"
    // follows in the same queue.
    actions.askToLoad();
    EXPECT_EQ (presented.showingTitle(), "Load a saved state");
    presented.type (notAState.getFullPathName());
    presented.click ("Load");
    EXPECT_EQ (presented.showingTitle(), "State not loaded");
    presented.click ("OK");

    editor = nullptr;
}
