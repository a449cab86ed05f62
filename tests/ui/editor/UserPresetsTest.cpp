/*
 * Tests the user-preset file helpers. These cover the file names made from preset names, writing
 * with checks, and reading with refusals. They also cover the stored name read back from a file
 * and the lookup of the preset folder. Each fixture test works in its own temporary folder, which
 * the destructor deletes. documentText turns a processor's state and a display name into the file
 * text that the writer takes, so written and read files come from real states. The reader checks
 * refuse missing, irregular, oversized, non-preset, crowded and deeply nested files. The writer
 * refuses any text that the reader would refuse, and keeps the old file when it does.
 */
#include "ui/editor/UserPresets.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quarvex::ui;

namespace
{
// Repeats a byte string, used to build long runs of multi-byte characters for the cut-length case.
std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

struct UserPresetsTest : ::testing::Test
{
    // A new folder for each test, so file counts such as "exactly one child" only see that test's
    // files.
    juce::File folder = testfiles::makeTemporaryFolder ("quarvex-user-presets");

    // Deleting recursively also removes subfolders made by the tests, such as "blocked.xml" and "a
    // folder.xml".
    ~UserPresetsTest() override { folder.deleteRecursively(); }

    // Builds the preset text from the processor's current state and the name given, so a test can
    // change a parameter and then write.
    static juce::String documentText (QuarvexAudioProcessor& processor, const juce::String& name)
    {
        return presetFileText (*processor.getStateXml(), name);
    }
};
} // namespace

TEST (UserPresetFileNames, AreSafeShortAndTheSameInEveryLocale)
{
    struct Case
    {
        const char* name;
        std::string in;
        std::string out;
    };

    // From these cases: outer spaces are trimmed, and slash, colon, asterisk, symbols, emoji and
    // control characters each become '_'. An empty or space-only name becomes "preset", and a
    // leading dot becomes '_'. The long mixed case is 2 + 75 single bytes plus 61 two-byte
    // characters, which makes 199 bytes, and a 62nd would reach 201.
    const Case cases[] = {
        { "outer spaces trimmed, inner kept", "  deep sub  ", "deep sub" },
        { "slash and colon", "bass/line: 2", "bass_line_ 2" },
        { "three asterisks", "***", "___" },
        { "spaces only", "   ", "preset" },
        { "empty", "", "preset" },
        { "kept punctuation", "a-b.c_d", "a-b.c_d" },
        { "leading dot would hide the file", ".hidden", "_hidden" },
        { "dots only", "..", "_." },
        { "letters and digits of other scripts", "\xc3\xa9lan \xe4\xb8\xad\xe6\x96\x87 \xd9\xa3", "\xc3\xa9lan \xe4\xb8\xad\xe6\x96\x87 \xd9\xa3" },
        { "symbols", "x\xc2\xa2y\xc3\x97z", "x_y_z" },
        { "an emoji", "fat \xf0\x9f\x98\x80", "fat _" },
        { "control characters", "a\tb\nc", "a_b_c" },
        { "long ASCII", std::string (300, 'a'), std::string (200, 'a') },
        { "long, cut between characters", "ab" + std::string (75, 'x') + repeated ("\xc3\xa9", 100),
          "ab" + std::string (75, 'x') + repeated ("\xc3\xa9", 61) },   // 199 bytes: the next one would not fit
    };

    for (const char* locale : { "C", "C.UTF-8" })
    {
        // setlocale changes the process-wide C locale, so both passes run the same cases under a
        // different character classification.
        std::setlocale (LC_ALL, locale);

        for (const auto& c : cases)
        {
            const auto result = sanitisePresetFileName (juce::String::fromUTF8 (c.in.c_str()));
            EXPECT_EQ (result.toStdString(), c.out) << c.name << " in locale " << locale;
            // However long the input, the UTF-8 result never exceeds maxPresetStemBytes.
            EXPECT_LE ((int) result.getNumBytesAsUTF8(), maxPresetStemBytes) << c.name;
        }
    }

    // Puts the C locale back so that later tests do not run under C.UTF-8.
    std::setlocale (LC_ALL, "C");
}

TEST_F (UserPresetsTest, AWrittenPresetReadsBackAsTheSameSound)
{
    QuarvexAudioProcessor original;
    // Each value is set through convertTo0to1, so the round trip is compared on the normalised
    // values that the state stores.
    for (const auto& [id, value] : { std::pair<const char*, float> { "filterCutoff", 812.5f }, { "osc1Wave", 5.0f }, { "mod2Amount", -0.25f } })
        original.parameters.getParameter (id)->setValueNotifyingHost (original.parameters.getParameter (id)->convertTo0to1 (value));

    const juce::String name ("  bass: \"one\" / two  ");
    const auto file = userPresetFile (folder, name);
    // The name is trimmed to "bass: \"one\" / two". The colon, both quotes and the slash then
    // become '_', and ".xml" is added.
    EXPECT_EQ (file.getFileName(), "bass_ _one_ _ two.xml");
    ASSERT_TRUE (writeUserPresetFile (file, documentText (original, name)).wasOk());

    // The bytes: an XML declaration, CR LF line ends, the name as given, no byte-order mark.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // The file keeps the name as given, outer spaces included, with its quotes written as &quot;.
    EXPECT_TRUE (text.contains ("displayName=\"  bass: &quot;one&quot; / two  \""));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    UserPresetDocument loaded;
    ASSERT_TRUE (readUserPresetFile (file, loaded).wasOk());
    EXPECT_EQ (loaded.name, name);

    QuarvexAudioProcessor restored;
    // The read document must be accepted as state by a fresh processor, which is then compared
    // parameter by parameter with the original.
    ASSERT_TRUE (restored.applyStateXml (*loaded.document));
    for (auto* parameter : original.getParameterList())
        EXPECT_EQ (restored.parameters.getParameter (parameter->getParameterID())->getValue(), parameter->getValue())
            << parameter->getParameterID();

    // No temporary file is left beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The second count includes hidden files as well, so a temporary file left beside the preset
    // would raise it above one.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (UserPresetsTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    QuarvexAudioProcessor processor;
    const auto file = userPresetFile (folder, "keeper");
    ASSERT_TRUE (writeUserPresetFile (file, documentText (processor, "keeper")).wasOk());
    const auto before = file.loadFileAsString();

    processor.parameters.getParameter ("drive")->setValueNotifyingHost (1.0f);
    {
        // As on a full disk.
        const testfiles::ScopedNoFileWrites noWrites;
        // With writes blocked, the error names the full path and says "too large".
        const auto result = writeUserPresetFile (file, documentText (processor, "keeper"));
        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (file.getFullPathName())) << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().containsIgnoreCase ("too large")) << result.getErrorMessage();
    }
    // The failed write leaves the first version's text and no extra file in the folder.
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // A folder where the file should go, and a folder that does not exist.
    const auto blocked = folder.getChildFile ("blocked.xml");
    // A folder sitting at the target path must make the write fail and must survive it.
    ASSERT_TRUE (blocked.createDirectory());
    EXPECT_TRUE (writeUserPresetFile (blocked, documentText (processor, "blocked")).failed());
    EXPECT_TRUE (blocked.isDirectory());
    // The parent folder "missing" does not exist, and the writer fails rather than creating it.
    EXPECT_TRUE (writeUserPresetFile (folder.getChildFile ("missing/x.xml"), documentText (processor, "x")).failed());
}

TEST_F (UserPresetsTest, OnlyPlainPresetFilesAreRead)
{
    QuarvexAudioProcessor processor;
    const auto good = documentText (processor, "good");

    const auto write = [this] (const char* fileName, const juce::String& text)
    {
        const auto f = folder.getChildFile (fileName);
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    };

    const auto link = [this] (const char* fileName, const char* target)
    {
        const auto f = folder.getChildFile (fileName);
        // symlink returns 0 on success. The link either points at the good preset or at a device.
        EXPECT_EQ (::symlink (target, f.getFullPathName().toRawUTF8()), 0);
        return f;
    };

    const auto goodFile = write ("good.xml", good);
    const auto folderFile = folder.getChildFile ("a folder.xml");
    juce::String manyNames;   // with the preset's own, 1,024 names: a state saved of it would have more
    for (int i = 0; i < 1019; ++i)
        manyNames << " a" << i << "=\"" << i << "\"";
    folderFile.createDirectory();

    struct Case
    {
        const char* name;
        juce::File file;
        const char* why;   // nullptr: read
        juce::String expectedName;
    };

    // A link to a preset is read, but a link to a device is refused as "not a regular file", as a
    // folder is. Without a displayName, the name is the file name up to its last dot, so
    // "two.dots.here.xml" gives "two.dots.here". An empty displayName is read as "".
    const Case cases[] = {
        { "a preset", goodFile, nullptr, "good" },
        { "a link to a preset", link ("linked.xml", goodFile.getFullPathName().toRawUTF8()), nullptr, "good" },
        { "no displayName: the name up to the last dot", write ("two.dots.here.xml", good.replace (" displayName=\"good\"", "")), nullptr, "two.dots.here" },
        { "an empty displayName", write ("empty.xml", good.replace ("displayName=\"good\"", "displayName=\"\"")), nullptr, "" },
        { "missing", folder.getChildFile ("nothing.xml"), "does not exist", {} },
        { "a folder", folderFile, "not a regular file", {} },
        { "a link to a device", link ("device.xml", "/dev/zero"), "not a regular file", {} },
        { "too large", write ("large.xml", good.replace ("<PARAMS", "<!-- " + juce::String::repeatedString ("x", 1100000) + " -->\r\n<PARAMS")), "larger", {} },
        { "a DOCTYPE", write ("doctype.xml", good.replace ("<PARAMS", "<!DOCTYPE PARAMS [<!ENTITY a \"b\">]><PARAMS")), "not a Quarvex preset", {} },
        { "another root", write ("root.xml", good.replace ("<PARAMS", "<PRESET").replace ("</PARAMS>", "</PRESET>")), "<PRESET>", {} },
        { "the root in lower case", write ("lower.xml", good.replace ("<PARAMS", "<params").replace ("</PARAMS>", "</params>")), "<params>", {} },
        { "not XML", write ("text.xml", "just some text"), "not a Quarvex preset", {} },
        { "more names than a save may write", write ("names.xml", good.replace ("<PARAMS", "<PARAMS" + manyNames)), "more different names than a saved sound may have", {} },
        { "nested too deep", write ("deep.xml", good.replace ("</PARAMS>", juce::String::repeatedString ("<x>", 5000) + juce::String::repeatedString ("</x>", 5000) + "</PARAMS>")), "not a Quarvex preset", {} },
    };

    for (const auto& c : cases)
    {
        UserPresetDocument out;
        const auto result = readUserPresetFile (c.file, out);

        if (c.why == nullptr)
        {
            ASSERT_TRUE (result.wasOk()) << c.name << ": " << result.getErrorMessage();
            ASSERT_NE (out.document, nullptr) << c.name;
            EXPECT_EQ (out.document->getTagName(), "PARAMS") << c.name;
            EXPECT_EQ (out.name, c.expectedName) << c.name;
        }
        else
        {
            EXPECT_TRUE (result.failed()) << c.name;
            EXPECT_TRUE (result.getErrorMessage().contains (c.why)) << c.name << ": " << result.getErrorMessage();
            // A refused file leaves the output document null, so a caller cannot use half-read
            // data.
            EXPECT_EQ (out.document, nullptr) << c.name;
        }
    }
}

TEST_F (UserPresetsTest, ThePresetSizeLimitIncludesItsLastByte)
{
    QuarvexAudioProcessor processor;
    const auto text = documentText (processor, "sized");

    // The preset with a comment before its root that makes the file exactly `size` bytes long.
    const auto writeSized = [&] (const char* fileName, juce::int64 size)
    {
        // The frame is the comment's markers without padding ("<!--  -->\r\n", 11 bytes) plus the
        // preset text. Adding size - frame x characters therefore makes the file exactly size
        // bytes long.
        const auto frame = (juce::int64) juce::String ("<!--  -->\r\n").getNumBytesAsUTF8() + (juce::int64) text.getNumBytesAsUTF8();
        const auto padded = text.replace ("<PARAMS", "<!-- " + juce::String::repeatedString ("x", (int) (size - frame)) + " -->\r\n<PARAMS");
        const auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithData (padded.toRawUTF8(), padded.getNumBytesAsUTF8()));
        EXPECT_EQ (file.getSize(), size);
        return file;
    };

    UserPresetDocument loaded;
    // A file of exactly maxPresetFileBytes is read, and one byte more is refused as "larger". The
    // limit therefore includes its last byte.
    EXPECT_TRUE (readUserPresetFile (writeSized ("limit.xml", maxPresetFileBytes), loaded).wasOk());
    EXPECT_EQ (loaded.name, "sized");

    UserPresetDocument refused;
    const auto result = readUserPresetFile (writeSized ("over.xml", maxPresetFileBytes + 1), refused);
    EXPECT_TRUE (result.getErrorMessage().contains ("larger")) << result.getErrorMessage();
    EXPECT_EQ (refused.document, nullptr);
}

// The writer never writes what "Load preset from file" would refuse: the old file stays, and the
// result says why.
TEST_F (UserPresetsTest, APresetThatCouldNotBeLoadedAgainIsNeverWritten)
{
    QuarvexAudioProcessor processor;
    const auto file = folder.getChildFile ("kept.xml");
    ASSERT_TRUE (writeUserPresetFile (file, documentText (processor, "kept")).wasOk());
    const auto before = file.loadFileAsString();

    struct Case
    {
        const char* name;
        juce::String text;
        const char* why;
    };

    // Padding the full maxPresetFileBytes on top of a real preset goes past the size limit. A
    // 70000-character root attribute is refused as more than a sound can keep. A bare <PRESET/>
    // could not be loaded again.
    const Case cases[] = {
        { "larger than a preset can be", documentText (processor, "kept").replace ("<PARAMS", "<!-- " + juce::String::repeatedString ("x", (int) maxPresetFileBytes) + " -->\r\n<PARAMS"), "larger than a preset can be" },
        { "a root attribute too long for a sound", documentText (processor, "kept").replaceFirstOccurrenceOf ("<PARAMS ", "<PARAMS note=\"" + juce::String::repeatedString ("n", 70000) + "\" "), "more than a sound can keep" },
        { "not a preset", "<PRESET/>", "could not load it again" },
    };

    for (const auto& c : cases)
    {
        const auto result = writeUserPresetFile (file, c.text);
        EXPECT_TRUE (result.failed()) << c.name;
        // Every refusal starts with "Could not save", then the full path and a colon, followed by
        // the reason.
        EXPECT_TRUE (result.getErrorMessage().startsWith ("Could not save " + file.getFullPathName() + ": ")) << c.name << ": " << result.getErrorMessage();
        EXPECT_TRUE (result.getErrorMessage().contains (c.why)) << c.name << ": " << result.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), before) << c.name;
        // After each refusal the folder still holds only the kept file, and its text is unchanged.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1) << c.name;
    }

    // A name with characters XML cannot hold is written without them, as a state keeps it.
    const auto controlled = juce::String ("bass") + juce::String::charToString (1) + "line" + juce::String::charToString (0xfffe);
    const auto written = writeUserPresetFile (file, documentText (processor, controlled));
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
    UserPresetDocument read;
    ASSERT_TRUE (readUserPresetFile (file, read).wasOk());
    EXPECT_EQ (read.name, "bassline");
}

TEST_F (UserPresetsTest, TheStoredNameTellsWhetherASaveWouldReplaceAnotherPreset)
{
    QuarvexAudioProcessor processor;
    const auto file = userPresetFile (folder, "a/b");
    // Before anything is written, the file has no stored name.
    EXPECT_FALSE (storedPresetName (file).has_value());

    ASSERT_TRUE (writeUserPresetFile (file, documentText (processor, "a/b")).wasOk());
    EXPECT_EQ (storedPresetName (file), juce::String ("a/b"));
    // "a/b" and "a:b" map to the same file name. The stored name is what shows which preset a save
    // would replace.
    EXPECT_EQ (userPresetFile (folder, "a:b"), file);   // another name, the same file

    // Once the file holds text that is not a preset, no stored name is reported.
    ASSERT_TRUE (file.replaceWithText ("not a preset"));
    EXPECT_FALSE (storedPresetName (file).has_value());
}

TEST (UserPresetFolder, IsQuarvexUserInTheConfigFolder)
{
    const testfiles::ScopedTemporaryHome home;
    // With home pointed at a temporary folder, the preset folder must be the one this home
    // expects.
    EXPECT_EQ (userPresetDirectory(), home.userPresetFolder());
}

// A FIFO at ~/.config/user-dirs.dirs, which JUCE's own lookup of the folder would wait on for
// good, is not read: the folder comes without anyone writing to the FIFO. (A writer lets a
// reader of the FIFO go after a while, so that the test ends either way.)
TEST (UserPresetFolder, IsFoundWithoutWaitingForAFifoAtUserDirs)
{
    const testfiles::ScopedTemporaryHome home;
    const auto fifo = home.folder.getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (fifo.getParentDirectory().createDirectory());
    // mkfifo returns 0 on success. Mode 0600 lets the owner read and write.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Both flags are shared between the test thread and the releaser, so they are atomic.
    std::atomic<bool> found { false }, released { false };
    std::thread releaser ([&]
    {
        // The releaser waits about 10000 sleeps of at least 1 ms each, unless the lookup finishes
        // first.
        for (int i = 0; i < 10000 && ! found; ++i)
            juce::Thread::sleep (1);

        released = true;

        // Opening a FIFO for writing without blocking succeeds only while a reader has it open,
        // and closing it then ends that reader's wait. With no reader, the open fails and nothing
        // happens.
        if (const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
            ::close (fd);
    });

    const auto folder = userPresetDirectory();
    // Read before setting found. If the lookup only returned after the releaser had run, this is
    // true.
    const bool waitedForTheWriter = released;
    found = true;
    // Joining makes sure the releaser has finished with the FIFO before home and its folder are
    // removed.
    releaser.join();

    EXPECT_EQ (folder, home.userPresetFolder());
    EXPECT_FALSE (waitedForTheWriter) << "the lookup read the FIFO";
}
