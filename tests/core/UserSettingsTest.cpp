#include "core/UserSettings.h"
#include "core/UserSettingsPropertySet.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/JuceTestEnvironment.h"
#include "support/LargestSound.h"
#include "support/LogCapture.h"
#include "support/StateBytes.h"
#include "support/TemporaryFiles.h"

#include "core/FileLock.h"
#include "core/FileReplacement.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Called with every file descriptor that this test program flushes to the disk, while set.
std::function<void (int fd)> fsyncObserver;
} // namespace

// Every fsync of the test program comes through here (a definition in the program itself is
// the one its code calls), so that a test can see what was on its way to the disk at the time.
extern "C" int fsync (int fd)
{
    using Fsync = int (*) (int);
    static const auto systemFsync = reinterpret_cast<Fsync> (::dlsym (RTLD_NEXT, "fsync"));

    if (fsyncObserver)
        fsyncObserver (fd);

    return systemFsync (fd);
}

using quarvex::SharedUserSettings;
using quarvex::UserSettings;

namespace
{
using StoredValues = std::map<std::string, std::string>;

// What the file holds, read as JUCE's XML properties format; {"<unreadable>", ...} when it is not.
StoredValues readStoredValues (const juce::File& file)
{
    const auto root = juce::parseXML (file);

    if (root == nullptr || root->getTagName() != "PROPERTIES")
        return { { "<unreadable>", file.loadFileAsString().toStdString() } };

    StoredValues values;
    for (auto* value : root->getChildIterator())
    {
        EXPECT_EQ (value->getTagName(), "VALUE");
        values[value->getStringAttribute ("name").toStdString()] = value->getStringAttribute ("val").toStdString();
    }
    return values;
}

// Another writer of the file (another process, or JUCE's own PropertiesFile elsewhere).
void writeStoredValues (const juce::File& file, const StoredValues& values)
{
    juce::XmlElement root ("PROPERTIES");
    for (const auto& [name, val] : values)
    {
        auto* element = root.createNewChildElement ("VALUE");
        element->setAttribute ("name", juce::String (name));
        element->setAttribute ("val", juce::String (val));
    }
    ASSERT_TRUE (root.writeTo (file));
}

mode_t fileType (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// The bytes of a regular file; nothing for anything else (never opens a FIFO).
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    if (fileType (file) == S_IFREG)
        file.loadFileAsData (data);
    return data;
}

// The names in a folder, sorted.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (child.getFileName());
    names.sort (false);
    return names;
}

// A settings document of the given size exactly, of as many tiny keys as fit.
juce::String settingsOfManyKeys (int bytes, int& keyCount)
{
    const juce::String head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PROPERTIES>"), tail ("</PROPERTIES>");
    juce::MemoryOutputStream text;
    text << head;
    keyCount = 0;

    for (;;)
    {
        const auto value = "<VALUE name=\"" + juce::String (keyCount) + "\" val=\"\"/>";

        if ((int) text.getDataSize() + value.length() + tail.length() > bytes)
            break;

        text << value;
        ++keyCount;
    }

    while ((int) text.getDataSize() + tail.length() < bytes)
        text << " ";

    text << tail;
    return text.toString();
}

// A stored sound as JUCE's standalone window keeps it: host state bytes around the XML text,
// as JUCE's MemoryBlock::toBase64Encoding writes them.
juce::String storedStateOf (const juce::String& xmlText)
{
    return teststate::hostStateBytes (xmlText).toBase64Encoding();
}

class UserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A name of its own: ctest runs the test programs in parallel, and two processes asking
        // for "a child that does not exist yet" at the same moment would get the same one.
        folder = testfiles::makeTemporaryFolder ("quarvex-settings-test");
        ASSERT_TRUE (folder.isDirectory());
        file = folder.getChildFile ("Quarvex.settings");
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, file;
};
} // namespace

TEST_F (UserSettingsTest, StarringAndUnstarringWriteTheFileAtOnce)
{
    UserSettings settings (file);
    EXPECT_FALSE (quarvex::isFavourite (&settings, "murk_line.xml"));
    EXPECT_FALSE (file.exists());

    quarvex::setFavourite (&settings, "murk_line.xml", true);
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "fav_murk_line.xml", "1" } }));
    EXPECT_TRUE (quarvex::isFavourite (&settings, "murk_line.xml"));
    EXPECT_FALSE (quarvex::isFavourite (&settings, "glass_reese.xml"));

    quarvex::setFavourite (&settings, "murk_line.xml", false);
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "fav_murk_line.xml", "0" } }));
    EXPECT_FALSE (quarvex::isFavourite (&settings, "murk_line.xml"));
}

TEST_F (UserSettingsTest, AMissingHolderReportsNoFavouriteAndStoresNothing)
{
    EXPECT_FALSE (quarvex::isFavourite (nullptr, "murk_line.xml"));
    quarvex::setFavourite (nullptr, "murk_line.xml", true);
    EXPECT_FALSE (file.exists());
}

TEST_F (UserSettingsTest, ANewHolderReadsTheKeysBack)
{
    {
        UserSettings settings (file);
        quarvex::setFavourite (&settings, "murk_line.xml", true);
        quarvex::setFavourite (&settings, "tide_bed.xml", true);
        quarvex::setFavourite (&settings, "tide_bed.xml", false);
        settings.setValue ("displayScale", 1.25);
        settings.setValue ("showTooltips", false);
    }

    UserSettings reopened (file);
    EXPECT_TRUE (quarvex::isFavourite (&reopened, "murk_line.xml"));
    EXPECT_FALSE (quarvex::isFavourite (&reopened, "tide_bed.xml"));
    EXPECT_TRUE (reopened.containsKey ("fav_tide_bed.xml"));
    EXPECT_DOUBLE_EQ (reopened.getDoubleValue ("displayScale", 1.0), 1.25);
    EXPECT_EQ (reopened.getValue ("showTooltips"), "0");
    EXPECT_TRUE (reopened.getBoolValue ("missing", true));
}

TEST_F (UserSettingsTest, WritersOfOneFileKeepEachOthersKeys)
{
    // Both holders read the file while it is still empty.
    UserSettings browser (file);
    UserSettings editor (file);

    quarvex::setFavourite (&browser, "murk_line.xml", true);
    editor.setValue ("displayScale", 1.25);
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.25" }, { "fav_murk_line.xml", "1" } }));

    // Another process adds a key and changes one since; the next write keeps both changes.
    writeStoredValues (file, { { "displayScale", "1.25" }, { "fav_murk_line.xml", "0" }, { "windowX", "10" } });
    quarvex::setFavourite (&browser, "acid_runner.xml", true);

    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.25" }, { "fav_acid_runner.xml", "1" },
                                                        { "fav_murk_line.xml", "0" }, { "windowX", "10" } }));
    EXPECT_FALSE (quarvex::isFavourite (&browser, "murk_line.xml"));
    EXPECT_DOUBLE_EQ (browser.getDoubleValue ("displayScale"), 1.25);
}

TEST_F (UserSettingsTest, AValueNotYetSavedSurvivesReadingTheFileAgain)
{
    writeStoredValues (file, { { "showTooltips", "1" }, { "displayScale", "1" } });
    UserSettings settings (file);

    {
        ScopedLogCapture log;
        const testfiles::ScopedNoFileWrites noWrites;
        EXPECT_FALSE (settings.setValue ("showTooltips", false));
    }
    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1" }, { "showTooltips", "1" } }));

    // Another process changes another key; the next write reads the file again and must keep
    // this holder's unsaved change as well as the other process's.
    writeStoredValues (file, { { "showTooltips", "1" }, { "displayScale", "1.5" } });
    EXPECT_TRUE (settings.reload());
    EXPECT_EQ (settings.getValue ("showTooltips"), "0");
    EXPECT_TRUE (settings.setValue ("fav_murk_line.xml", true));

    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.5" }, { "fav_murk_line.xml", "1" },
                                                        { "showTooltips", "0" } }));

    // Once saved, the file's value counts again.
    writeStoredValues (file, { { "showTooltips", "1" }, { "displayScale", "1.5" }, { "fav_murk_line.xml", "1" } });
    EXPECT_TRUE (settings.reload());
    EXPECT_EQ (settings.getValue ("showTooltips"), "1");
}

// Points the home folder somewhere else while it lives.
struct ScopedHome
{
    explicit ScopedHome (const juce::File& home) : ScopedHome (home.getFullPathName().toStdString()) {}

    // Any bytes, UTF-8 or not.
    explicit ScopedHome (const std::string& path)
    {
        if (const auto* current = std::getenv ("HOME"))
            saved = current;
        setenv ("HOME", path.c_str(), 1);
    }

    ~ScopedHome()
    {
        if (saved.has_value())
            setenv ("HOME", saved->c_str(), 1);
        else
            unsetenv ("HOME");
    }

    std::optional<std::string> saved;
};

// The shared holder on the standard location, with the home folder pointed at a temporary
// one so the user's own settings are never read or written.
TEST_F (UserSettingsTest, TheSharedHolderIsOneObjectOnConfigQuarvex)
{
    const auto expectedFile = folder.getChildFile (".config/Quarvex/Quarvex.settings");

    {
        const ScopedHome home (folder);
        EXPECT_EQ (quarvex::userSettingsOptions().getDefaultFile(), expectedFile);

        SharedUserSettings browser;
        SharedUserSettings editor;
        EXPECT_EQ (&browser.get(), &editor.get());
        EXPECT_EQ (browser->getFile(), expectedFile);

        quarvex::setFavourite (browser, "murk_line.xml", true);
        EXPECT_TRUE (quarvex::isFavourite (editor, "murk_line.xml"));
    }

    EXPECT_EQ (readStoredValues (expectedFile), (StoredValues { { "fav_murk_line.xml", "1" } }));
    EXPECT_FALSE (folder.getChildFile (".Quarvex").exists());
}

TEST_F (UserSettingsTest, TheStandaloneWindowsSettingsShareTheFileWithoutRevertingAnything)
{
    writeStoredValues (file, { { "displayScale", "1.25" }, { "fav_murk_line.xml", "1" } });
    UserSettings settings (file);
    quarvex::UserSettingsPropertySet window (settings);
    EXPECT_EQ (window.getValue ("fav_murk_line.xml"), "1");

    // The standalone window stores its keys as it runs...
    juce::XmlElement audioSetup ("DEVICESETUP");
    audioSetup.setAttribute ("deviceType", "ALSA");
    window.setValue ("audioSetup", &audioSetup);
    window.setValue ("filterState", "VkMyIQ==");
    EXPECT_EQ (readStoredValues (file).count ("filterState"), 1u);

    // ...while the editor changes the scale and another process stars a preset...
    settings.setValue ("displayScale", 1.5);
    auto stored = readStoredValues (file);
    stored["fav_tide_bed.xml"] = "1";
    writeStoredValues (file, stored);

    // ...and at quit the window's position: nothing anyone else wrote is lost or reverted.
    window.setValue ("windowX", 10);
    window.setValue ("windowY", 20);
    stored = readStoredValues (file);
    EXPECT_EQ (stored["displayScale"], "1.5");
    EXPECT_EQ (stored["fav_murk_line.xml"], "1");
    EXPECT_EQ (stored["fav_tide_bed.xml"], "1");
    EXPECT_EQ (stored["filterState"], "VkMyIQ==");
    EXPECT_EQ (stored["windowX"], "10");
    EXPECT_EQ (stored["windowY"], "20");
    EXPECT_EQ (stored.count ("audioSetup"), 1u);

    // A key the window stored before takes its new value.
    window.setValue ("windowX", 30);
    EXPECT_EQ (readStoredValues (file)["windowX"], "30");

    // "Reset to default state" removes the saved state from the file too.
    window.removeValue ("filterState");
    EXPECT_EQ (readStoredValues (file).count ("filterState"), 0u);
    EXPECT_EQ (readStoredValues (file)["displayScale"], "1.5");
}

// A value that cannot be written so that it reads back (a state file's path with an ESC pasted
// into the chooser's field, which the standalone window remembers) costs only itself: it is
// left out, what the file held for it stays, the user is told what and why, and the
// favourites, the scale and the stored sound changed since are all saved and read back.
TEST_F (UserSettingsTest, AValueThatCannotBeStoredIsLeftOutAndTheRestSaved)
{
    const auto sound = storedStateOf (R"(<?xml version="1.0"?><PARAMS><PARAM id="drive" value="7"/></PARAMS>)");
    writeStoredValues (file, { { "lastStateFile", "/home/u/good.quarvexstate" } });

    {
        UserSettings settings (file);
        quarvex::UserSettingsPropertySet window (settings);

        const auto badPath = juce::String ("/home/u/a") + juce::String::charToString (0x1b) + "b.quarvexstate";
        window.setValue ("lastStateFile", badPath);

        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->title, "Setting not stored");
        EXPECT_TRUE (message->text.contains ("\"lastStateFile\"")) << message->text;
        EXPECT_TRUE (message->text.contains ("left out")) << message->text;
        EXPECT_FALSE (message->text.contains ("disk")) << message->text;

        quarvex::setFavourite (&settings, "murk_line.xml", true);
        EXPECT_TRUE (settings.setValue ("displayScale", 1.25));
        window.setValue ("filterState", sound);
        EXPECT_FALSE (settings.setValue ("otherPath", badPath));
        EXPECT_TRUE (settings.setValue ("scale", "minor"));

        // One more message for the second value left out; no save failed.
        const auto second = settings.takeMessageForUser();
        ASSERT_TRUE (second.has_value());
        EXPECT_EQ (second->title, "Setting not stored");
        EXPECT_TRUE (second->text.contains ("\"otherPath\"")) << second->text;
    }

    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.25" }, { "fav_murk_line.xml", "1" },
                                                        { "filterState", sound.toStdString() },
                                                        { "lastStateFile", "/home/u/good.quarvexstate" }, { "scale", "minor" } }));

    UserSettings reread (file);
    EXPECT_FALSE (reread.takeMessageForUser().has_value());
    EXPECT_TRUE (quarvex::isFavourite (&reread, "murk_line.xml"));
    quarvex::UserSettingsPropertySet nextStart (reread);
    EXPECT_EQ (nextStart.getValue ("filterState"), sound);
    EXPECT_FALSE (reread.takeMessageForUser().has_value());
}

// Messages name the real cause. A settings folder on a read-only file system cannot be written
// (not "the file is read-only"); a folder on the way that cannot be gone through (a link that
// points at itself) cannot be read, and there is no file to move aside.
TEST_F (UserSettingsTest, MessagesNameTheFolderWhenTheFolderIsTheCause)
{
    {
        ASSERT_EQ (::symlink ("loop", folder.getChildFile ("loop").getFullPathName().toRawUTF8()), 0);
        const auto behindALoop = folder.getChildFile ("loop/Quarvex/Quarvex.settings");
        const ScopedLogCapture log;
        UserSettings settings (behindALoop);
        EXPECT_FALSE (settings.setValue ("displayScale", 1.5));

        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->title, "Settings not read");
        EXPECT_TRUE (message->text.startsWith ("Quarvex could not read the folder " + behindALoop.getParentDirectory().getFullPathName()
                                               + " that holds its settings: ")) << message->text;
        EXPECT_FALSE (message->text.contains ("moved aside")) << message->text;
        EXPECT_FALSE (settings.takeMessageForUser().has_value());
        EXPECT_EQ (settings.getDoubleValue ("displayScale"), 1.5);
    }

    // A file system mounted read-only, in a mount namespace of a thread of its own.
    std::optional<juce::String> readOnlyMessage;
    juce::String skipped;
    const auto mountPoint = folder.getChildFile ("mounted");
    ASSERT_TRUE (mountPoint.createDirectory());

    std::thread ([&]
    {
        const auto path = mountPoint.getFullPathName().toRawUTF8();

        if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount ("quarvex-test", path, "tmpfs", 0, nullptr) != 0)
        {
            skipped = "no mount namespace to be had here";
            return;
        }

        const auto settingsFile = mountPoint.getChildFile ("Quarvex.settings");
        writeStoredValues (settingsFile, { { "displayScale", "1.25" } });

        if (::mount (nullptr, path, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)
        {
            const ScopedLogCapture log;
            UserSettings settings (settingsFile);
            EXPECT_EQ (settings.getDoubleValue ("displayScale"), 1.25);
            EXPECT_FALSE (settings.setValue ("displayScale", 1.5));
            readOnlyMessage = settings.takeMessageForUser()->text;
        }
        else
        {
            skipped = "the test file system could not be made read-only";
        }

        ::umount2 (path, MNT_DETACH);
    }).join();

    if (skipped.isNotEmpty())
        GTEST_SKIP() << skipped;

    ASSERT_TRUE (readOnlyMessage.has_value());
    EXPECT_TRUE (readOnlyMessage->contains ("the folder " + mountPoint.getFullPathName() + " cannot be written (it is on a read-only file system)"))
        << *readOnlyMessage;
    EXPECT_FALSE (readOnlyMessage->contains ("the file is read-only")) << *readOnlyMessage;
    EXPECT_FALSE (readOnlyMessage->contains ("without a lock")) << *readOnlyMessage;
}

// Files that the settings file could be (damaged, hostile, or not a file at all). Each is
// unreadable: it is moved aside as it is, the defaults are used, the user is told once where
// the copy is, and the next save writes a new file. None may crash, hang or read another file.
TEST_F (UserSettingsTest, AnUnreadableFileIsKeptAsideAsItIsAndTheDefaultsAreUsed)
{
    const auto secret = folder.getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("SECRET-TEXT-OF-ANOTHER-FILE"));
    const auto fifo = folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto repeated = [] (const juce::String& text, int times) { return juce::String::repeatedString (text, times); };
    const auto write = [] (const juce::String& text)
    {
        return [text] (const juce::File& f) { ASSERT_TRUE (f.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8())); };
    };
    const auto valid = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"fav_murk_line.xml\" val=\"1\"/>\n"
                                     "  <VALUE name=\"displayScale\" val=\"1.25\"/>\n</PROPERTIES>\n");
    int keyCount = 0;

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    };

    const Case cases[] = {
        { "nested 100,000 deep", write ("<PROPERTIES><VALUE name=\"a\">" + repeated ("<x>", 100000) + repeated ("</x>", 100000) + "</VALUE></PROPERTIES>") },
        { "nested 20,000 deep, within the size limit", write ("<PROPERTIES><VALUE name=\"a\">" + repeated ("<x>", 20000) + "</VALUE></PROPERTIES>") },
        { "nested 65 deep", write ("<PROPERTIES><VALUE name=\"a\">" + repeated ("<x>", 63) + repeated ("</x>", 63) + "</VALUE></PROPERTIES>") },
        { "truncated", write (valid.substring (0, valid.length() / 2)) },
        { "empty", [] (const juce::File& f) { ASSERT_TRUE (f.create()); } },
        { "binary garbage", [] (const juce::File& f)
          {
              juce::MemoryBlock data (4096);
              juce::Random random (17);
              random.fillBitsRandomly (data.getData(), data.getSize());
              ASSERT_TRUE (f.replaceWithData (data.getData(), data.getSize()));
          } },
        { "not UTF-8", write (valid.replace ("1.25", "1.25\xff")) },
        { "another root", write ("<PARAMS><PARAM id=\"drive\" value=\"1\"/></PARAMS>") },
        { "an external entity", write ("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY e SYSTEM \"" + secret.getFullPathName()
                                       + "\">]>\n<PROPERTIES><VALUE name=\"lastStateFile\" val=\"&e;\"/></PROPERTIES>") },
        { "an entity naming a FIFO", write ("<!DOCTYPE PROPERTIES [<!ENTITY e SYSTEM \"" + fifo.getFullPathName()
                                            + "\">]><PROPERTIES><VALUE name=\"a\">&e;</VALUE></PROPERTIES>") },
        { "a 2 MB value of escapes", write ("<PROPERTIES><VALUE name=\"a\" val=\"" + repeated ("&amp;x&lt;", 200000) + "\"/></PROPERTIES>") },
        { "quotes that would take six times their room once saved",
          write ("<PROPERTIES><VALUE name=\"a\" val='" + repeated ("\"", 60000) + "'/></PROPERTIES>") },
        { "a million keys", write ("<PROPERTIES>" + repeated ("<VALUE name=\"k\" val=\"\"/>", 1000000) + "</PROPERTIES>") },
        { "one byte over the size limit", write (settingsOfManyKeys (UserSettings::maxFileBytes + 1, keyCount)) },
        { "a FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.getChildFile ("inside").create()); } },
        { "a link in a loop", [] (const juce::File& f) { ASSERT_EQ (::symlink (f.getFileName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.make (file);
        const auto type = fileType (file);
        const auto original = bytesOf (file);
        EXPECT_EQ (original.isEmpty(), type != S_IFREG || juce::String (c.name) == "empty");
        const auto copy = folder.getChildFile ("Quarvex.settings.unreadable");

        const ScopedLogCapture log;
        {
            UserSettings settings (file);
            EXPECT_TRUE (settings.getAllValues().empty());
            EXPECT_DOUBLE_EQ (settings.getDoubleValue ("displayScale", 1.0), 1.0);

            const auto message = settings.takeMessageForUser();
            ASSERT_TRUE (message.has_value());
            EXPECT_EQ (message->title, "Settings not read");
            EXPECT_TRUE (message->text.contains (file.getFullPathName() + ": "));
            EXPECT_TRUE (message->text.contains ("kept as " + copy.getFullPathName() + ", and the default settings are used")) << message->text;

            EXPECT_EQ (fileType (copy), type);
            EXPECT_TRUE (bytesOf (copy) == original);
            EXPECT_EQ (fileType (file), 0);

            quarvex::setFavourite (&settings, "murk_line.xml", true);
            EXPECT_FALSE (settings.takeMessageForUser().has_value());
        }

        EXPECT_EQ (readStoredValues (file), (StoredValues { { "fav_murk_line.xml", "1" } }));
        EXPECT_FALSE (file.loadFileAsString().contains ("SECRET"));
        EXPECT_EQ (fileType (copy), type);
        EXPECT_TRUE (bytesOf (copy) == original);

        ASSERT_TRUE (file.deleteFile());
        ASSERT_TRUE (copy.deleteRecursively());
        ASSERT_EQ (fileType (copy), 0);
    }
}

// The file keeps its keys in the order they were first stored, from one save to the next and
// through another holder, so that a save changes only the lines of what changed.
TEST_F (UserSettingsTest, KeysKeepTheirOrderFromSaveToSave)
{
    const juce::StringArray keys { "windowX", "displayScale", "fav_murk_line.xml" };
    const auto inOrder = [&]
    {
        const auto text = file.loadFileAsString();
        int last = -1;

        for (const auto& key : keys)
        {
            const auto at = text.indexOf ("\"" + key + "\"");
            if (at <= last)
                return false;
            last = at;
        }

        return true;
    };

    UserSettings settings (file);
    for (const auto& key : keys)
        ASSERT_TRUE (settings.setValue (key, "1"));
    EXPECT_TRUE (inOrder()) << file.loadFileAsString();

    ASSERT_TRUE (settings.setValue ("displayScale", "2"));
    EXPECT_TRUE (inOrder()) << file.loadFileAsString();

    UserSettings another (file);
    ASSERT_TRUE (another.setValue ("windowX", "3"));
    EXPECT_TRUE (inOrder()) << file.loadFileAsString();
}

TEST_F (UserSettingsTest, AnEarlierCopyIsNeverReplaced)
{
    const auto first = folder.getChildFile ("Quarvex.settings.unreadable");
    ASSERT_TRUE (first.replaceWithText ("the first copy"));
    const ScopedLogCapture log;

    for (const auto* name : { "Quarvex.settings.unreadable-2", "Quarvex.settings.unreadable-3" })
    {
        ASSERT_TRUE (file.replaceWithText (juce::String ("garbage for ") + name));
        UserSettings settings (file);
        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_TRUE (message->text.contains (folder.getChildFile (name).getFullPathName() + ","));
        EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), juce::String ("garbage for ") + name);
    }

    EXPECT_EQ (first.loadFileAsString(), "the first copy");
}

// A file that a text editor saved with a byte order mark in front reads as without it.
TEST_F (UserSettingsTest, AFileBeginningWithAByteOrderMarkIsRead)
{
    const std::string text ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                            "  <VALUE name=\"displayScale\" val=\"1.25\"/>\n</PROPERTIES>\n");
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

    UserSettings settings (file);
    EXPECT_FALSE (settings.takeMessageForUser().has_value());
    EXPECT_DOUBLE_EQ (settings.getDoubleValue ("displayScale", 1.0), 1.25);
    EXPECT_TRUE (file.existsAsFile());
}

// The largest file read: up to the limit, however many keys it holds.
TEST_F (UserSettingsTest, AFileUpToTheSizeLimitIsReadWithAllItsKeys)
{
    int keyCount = 0;
    ASSERT_TRUE (file.replaceWithText (settingsOfManyKeys (UserSettings::maxFileBytes, keyCount)));
    ASSERT_EQ (file.getSize(), UserSettings::maxFileBytes);

    UserSettings settings (file);
    EXPECT_FALSE (settings.takeMessageForUser().has_value());
    EXPECT_EQ ((int) settings.getAllValues().size(), keyCount);
    EXPECT_TRUE (settings.containsKey (juce::String (keyCount - 1)));

    // What was read can be saved again (a key a line would not fit: it takes one line then).
    EXPECT_TRUE (settings.removeValue ("0"));
    EXPECT_FALSE (settings.takeMessageForUser().has_value());
    UserSettings reread (file);
    EXPECT_EQ ((int) reread.getAllValues().size(), keyCount - 1);
    EXPECT_TRUE (reread.containsKey (juce::String (keyCount - 1)));
}

// As JUCE's PropertiesFile does, a value that is an XML document is stored as an element;
// but only one that the guarded reader takes and that keeps the file within the nesting limit.
// Any other value is stored as text, and every value reads back as it was set.
TEST_F (UserSettingsTest, XmlValuesAreStoredAsElementsOnlyWhenTheFileCanBeReadBack)
{
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + "x" + juce::String::repeatedString ("</a>", depth);
    };

    struct Case
    {
        const char* name;
        juce::String value;
        bool asElement;
    };

    const Case cases[] = {
        { "an audio set-up", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"a &amp; b\"/>", true },
        { "62 deep", nested (62), true },
        { "63 deep: the file would be 65 deep", nested (63), false },
        { "a DOCTYPE", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/hostname\">]><a>&e;</a>", false },
        { "plain text", "VkMyIQ==", false },
        { "1000 deep", nested (1000), false },
    };

    {
        UserSettings settings (file);
        for (const auto& c : cases)
            EXPECT_TRUE (settings.setValue (c.name, c.value)) << c.name;
    }

    // Nothing is inflated: the 1000-deep value takes a few times its own length.
    EXPECT_LT (file.getSize(), 50000);

    const auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    UserSettings reread (file);
    EXPECT_FALSE (reread.takeMessageForUser().has_value());

    for (const auto& c : cases)
    {
        const auto* element = root->getChildByAttribute ("name", c.name);
        ASSERT_NE (element, nullptr) << c.name;
        EXPECT_EQ (element->getFirstChildElement() != nullptr, c.asElement) << c.name;
        EXPECT_EQ (element->hasAttribute ("val"), ! c.asElement) << c.name;
        EXPECT_TRUE (reread.getValue (c.name) == c.value) << c.name;
    }
}

// Saving fails (no folder can be made, a read-only folder, a full disk): the user is told
// once for a run of failures, and again when a save fails after one succeeded. The values
// stay in memory and go into the next save that succeeds.
TEST_F (UserSettingsTest, AFailedSaveIsToldOnceForARunOfFailures)
{
    struct Blocker
    {
        const char* name;
        juce::String folderName;
        std::function<void (const juce::File& settingsFolder)> block, unblock;
    };

    std::unique_ptr<testfiles::ScopedNoFileWrites> noWrites;

    const Blocker blockers[] = {
        { "a file in the folder's place", "filed",
          [] (const juce::File& f) { ASSERT_TRUE (f.deleteRecursively() && f.replaceWithText ("x")); },
          [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile() && f.createDirectory()); } },
        { "a read-only folder", "read-only",
          [] (const juce::File& f) { ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0555), 0); },
          [] (const juce::File& f) { ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0755), 0); } },
        { "a full disk", "full",
          [&noWrites] (const juce::File&) { noWrites = std::make_unique<testfiles::ScopedNoFileWrites>(); },
          [&noWrites] (const juce::File&) { noWrites = nullptr; } },
    };

    for (const auto& b : blockers)
    {
        SCOPED_TRACE (b.name);
        const auto settingsFolder = folder.getChildFile (b.folderName);
        ASSERT_TRUE (settingsFolder.createDirectory());
        const auto target = settingsFolder.getChildFile ("Quarvex.settings");

        const ScopedLogCapture log;
        UserSettings settings (target);
        b.block (settingsFolder);

        EXPECT_FALSE (settings.setValue ("fav_murk_line.xml", true));
        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->title, "Settings not saved");
        EXPECT_TRUE (message->text.startsWith ("Quarvex could not save its settings to " + target.getFullPathName() + ": ")) << message->text;

        // More failures in the same run: logged, not told again.
        EXPECT_FALSE (settings.setValue ("displayScale", 1.5));
        EXPECT_FALSE (settings.setValue ("fav_tide_bed.xml", true));
        EXPECT_FALSE (settings.takeMessageForUser().has_value());
        EXPECT_EQ (log.messages().size(), 3u);
        EXPECT_TRUE (quarvex::isFavourite (&settings, "murk_line.xml"));

        b.unblock (settingsFolder);
        EXPECT_TRUE (settings.setValue ("showTooltips", false));
        EXPECT_FALSE (settings.takeMessageForUser().has_value());
        EXPECT_EQ (readStoredValues (target), (StoredValues { { "displayScale", "1.5" }, { "fav_murk_line.xml", "1" },
                                                              { "fav_tide_bed.xml", "1" }, { "showTooltips", "0" } }));

        // A new run of failures is told again.
        b.block (settingsFolder);
        EXPECT_FALSE (settings.setValue ("showTooltips", true));
        EXPECT_TRUE (settings.takeMessageForUser().has_value());
        b.unblock (settingsFolder);
    }
}

TEST_F (UserSettingsTest, SettingsThatWouldPassTheSizeLimitAreNotSaved)
{
    const ScopedLogCapture log;
    UserSettings settings (file);
    ASSERT_TRUE (settings.setValue ("displayScale", 1.25));
    const auto before = bytesOf (file);

    EXPECT_FALSE (settings.setValue ("huge", juce::String::repeatedString ("x", UserSettings::maxFileBytes)));
    const auto message = settings.takeMessageForUser();
    ASSERT_TRUE (message.has_value());
    EXPECT_TRUE (message->text.contains ("larger than 256 KiB")) << message->text;
    EXPECT_EQ (bytesOf (file), before);

    // Within the size, but with a character that XML cannot hold (the file would be found
    // unreadable at the next start).
    settings.removeValue ("huge");
    ASSERT_TRUE (settings.setValue ("displayScale", 1.5));
    const auto readable = bytesOf (file);
    EXPECT_FALSE (settings.setValue ("control", juce::String::repeatedString ("x", 190000) + juce::String::charToString (1)));
    const auto second = settings.takeMessageForUser();
    ASSERT_TRUE (second.has_value());
    EXPECT_TRUE (second->text.contains ("read it back")) << second->text;
    EXPECT_EQ (bytesOf (file), readable);

    // Escapes cost the reader nothing special: a value full of them is saved and read back.
    settings.removeValue ("control");
    const auto escapes = juce::String::repeatedString ("x", 150000) + juce::String::repeatedString ("<", 800);
    EXPECT_TRUE (settings.setValue ("escapes", escapes));
    UserSettings reread (file);
    EXPECT_FALSE (reread.takeMessageForUser().has_value());
    EXPECT_TRUE (reread.getValue ("escapes") == escapes);
}

// A home folder whose path is not UTF-8 would reach the file system as another path; nothing
// is read or written anywhere, and the user is told when a save is refused.
TEST_F (UserSettingsTest, AHomeFolderThatIsNotUtf8IsNotUsed)
{
    const auto home = folder.getFullPathName().toStdString() + "/home-\xff\xfe";
    ASSERT_EQ (::mkdir (home.c_str(), 0755), 0);

    {
        const ScopedHome scopedHome (home);
        const ScopedLogCapture log;
        UserSettings settings;
        EXPECT_EQ (settings.getFile(), juce::File());
        EXPECT_FALSE (settings.setValue ("fav_murk_line.xml", true));
        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->text.upToFirstOccurrenceOf (".", true, false),
                   "Quarvex could not save its settings: the path of the home folder is not UTF-8 text.");
    }

    // Only the home folder made above is there, and it is still empty.
    const auto entries = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0].getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// A linked settings file (kept with the user's other configuration elsewhere) stays a link:
// saves replace the file it points at, and an unreadable one is kept beside that file.
TEST_F (UserSettingsTest, ALinkedSettingsFileStaysALink)
{
    const auto elsewhere = folder.getChildFile ("dotfiles");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto target = elsewhere.getChildFile ("quarvex.settings");
    writeStoredValues (target, { { "displayScale", "1.25" } });
    ASSERT_EQ (::symlink ("dotfiles/quarvex.settings", file.getFullPathName().toRawUTF8()), 0);

    {
        UserSettings settings (file);
        EXPECT_DOUBLE_EQ (settings.getDoubleValue ("displayScale"), 1.25);
        quarvex::setFavourite (&settings, "murk_line.xml", true);
    }

    EXPECT_EQ (fileType (file), S_IFLNK);
    EXPECT_EQ (readStoredValues (target), (StoredValues { { "displayScale", "1.25" }, { "fav_murk_line.xml", "1" } }));

    ASSERT_TRUE (target.replaceWithText ("garbage"));
    {
        const ScopedLogCapture log;
        UserSettings settings (file);
        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_TRUE (message->text.contains (elsewhere.getChildFile ("quarvex.settings.unreadable").getFullPathName())) << message->text;
        quarvex::setFavourite (&settings, "tide_bed.xml", true);
    }

    EXPECT_EQ (fileType (file), S_IFLNK);
    EXPECT_EQ (elsewhere.getChildFile ("quarvex.settings.unreadable").loadFileAsString(), "garbage");
    EXPECT_EQ (readStoredValues (target), (StoredValues { { "fav_tide_bed.xml", "1" } }));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
}

// A save killed half-way leaves its temporary file; the next save removes it, and nothing
// of another name.
TEST_F (UserSettingsTest, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit (0);
    ::waitpid (child, nullptr, 0);

    const auto leftover = folder.getChildFile ("." + file.getFileName() + quarvex::files::temporaryMarker + juce::String ((int) child) + "-0badf00d");
    ASSERT_TRUE (leftover.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE na"));
    const auto other = folder.getChildFile ("Quarvex_temp1a2b3c4d.settings");
    ASSERT_TRUE (other.replaceWithText ("not one of ours"));

    UserSettings settings (file);
    quarvex::setFavourite (&settings, "murk_line.xml", true);

    EXPECT_FALSE (leftover.exists());
    EXPECT_TRUE (other.exists());
    EXPECT_EQ (namesIn (folder), juce::StringArray ({ ".Quarvex.settings.lock", "Quarvex.settings", "Quarvex_temp1a2b3c4d.settings" }));
}

// A key set again after a removal that could not be saved is set, not removed, by the next
// save; a key whose removal could not be saved stays removed. Also when the next save first
// reads back a file that another process changed meanwhile.
TEST_F (UserSettingsTest, AKeySetAgainAfterAnUnsavedRemovalIsKept)
{
    for (const bool changedMeanwhile : { false, true })
    {
        SCOPED_TRACE (changedMeanwhile ? "the file changed meanwhile" : "the file as this holder left it");
        writeStoredValues (file, { { "filterState", "old" }, { "displayScale", "1" }, { "windowX", "10" } });
        UserSettings settings (file);

        {
            const ScopedLogCapture log;
            const testfiles::ScopedNoFileWrites noWrites;
            EXPECT_FALSE (settings.removeValue ("filterState"));
            EXPECT_FALSE (settings.setValue ("filterState", "new"));
            EXPECT_FALSE (settings.removeValue ("windowX"));
        }

        StoredValues expected { { "displayScale", "1.5" }, { "filterState", "new" } };

        if (changedMeanwhile)
        {
            writeStoredValues (file, { { "filterState", "old" }, { "displayScale", "1" }, { "windowX", "10" }, { "windowY", "20" } });
            expected["windowY"] = "20";
        }

        EXPECT_TRUE (settings.setValue ("displayScale", 1.5));
        EXPECT_EQ (readStoredValues (file), expected);
    }
}

// The standalone window reads "audioSetup" with JUCE's own XML parser: a value that the
// guarded reader refuses never reaches it (it stays in the file).
TEST_F (UserSettingsTest, TheStandaloneWindowNeverSeesAValueTheGuardedReaderRefuses)
{
    const auto deep = juce::String::repeatedString ("<a>", 100) + juce::String::repeatedString ("</a>", 100);
    const auto storedState = storedStateOf ("<PARAMS/>");
    writeStoredValues (file, { { "audioSetup", deep.toStdString() },
                               { "lastStateFile", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/hostname\">]><a>&e;</a>" },
                               { "filterState", storedState.toStdString() } });

    UserSettings settings (file);
    ASSERT_TRUE (settings.getValue ("audioSetup") == deep);
    quarvex::UserSettingsPropertySet window (settings);

    ASSERT_FALSE (window.containsKey ("audioSetup"));
    EXPECT_EQ (window.getXmlValue ("audioSetup"), nullptr);
    EXPECT_FALSE (window.containsKey ("lastStateFile"));
    EXPECT_EQ (window.getValue ("filterState"), storedState);

    window.setValue ("windowX", 10);
    const auto stored = readStoredValues (file);
    EXPECT_TRUE (stored.at ("audioSetup") == deep.toStdString());
    EXPECT_EQ (stored.at ("windowX"), "10");
}

// An unreadable file that cannot be moved aside (here every name for a copy is taken) is never
// written over: saves are refused, and the user is told once.
TEST_F (UserSettingsTest, AnUnreadableFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    ASSERT_TRUE (file.replaceWithText ("garbage"));
    ASSERT_TRUE (file.getSiblingFile ("Quarvex.settings.unreadable").create());
    for (int i = 2; i <= 1000; ++i)
        ASSERT_TRUE (file.getSiblingFile ("Quarvex.settings.unreadable-" + juce::String (i)).create());

    const ScopedLogCapture log;
    UserSettings settings (file);
    const auto message = settings.takeMessageForUser();
    ASSERT_TRUE (message.has_value());
    EXPECT_EQ (message->title, "Settings not read");
    EXPECT_TRUE (message->text.contains ("could not be moved aside")) << message->text;

    EXPECT_FALSE (settings.setValue ("fav_murk_line.xml", true));
    EXPECT_FALSE (settings.setValue ("displayScale", 1.5));
    EXPECT_FALSE (settings.takeMessageForUser().has_value());
    EXPECT_EQ (file.loadFileAsString(), "garbage");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1002);   // with the lock file
    EXPECT_TRUE (folder.getChildFile (".Quarvex.settings.lock").existsAsFile());
}

// The standalone program's stored sound reaches JUCE's decoder only when it is a state the
// program reads back: JUCE takes the size in front of it on trust (4294967295 would have it ask
// for 2^64 bytes) and decodes what follows into that many bytes. Any other is set aside before
// JUCE sees it: the settings file is kept as a copy as it was, the key is removed from it, and
// the user is told why; the other keys stay.
TEST_F (UserSettingsTest, AStoredSoundThatCannotBeReadIsSetAsideBeforeJuceSeesIt)
{
    const auto good = storedStateOf ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>");
    const auto dot = good.indexOfChar ('.');
    const auto goodSize = good.substring (0, dot).getIntValue();
    const auto goodCharacters = good.substring (dot + 1);
    const auto characters = [] (int count) { return juce::String::repeatedString ("A", count); };
    juce::String manyAttributes;
    for (int i = 0; i < 1000; ++i)
        manyAttributes << " a" << i << "=\"" << characters (64) << "\"";

    struct Case
    {
        const char* name;
        juce::String value;
        const char* why;   // nullptr: restored
    };

    const Case cases[] = {
        { "a sound the program kept", good, nullptr },
        { "a size of 2^32 - 1", "4294967295." + characters (4000), "larger than a state can be" },
        { "a size past 2^64", "18446744073709551617." + characters (12), "larger than a state can be" },
        { "a size past the state limit", "140000." + characters ((140000 * 8 + 5) / 6), "larger than a state can be" },
        { "a size larger than its data", juce::String (goodSize + 1) + "." + goodCharacters, "size does not match its data" },
        { "a size smaller than its data", juce::String (goodSize - 1) + "." + goodCharacters, "size does not match its data" },
        { "a negative size", "-" + good, "not a stored state" },
        { "no size", good.substring (dot), "not a stored state" },
        { "no dot", "VkMyIQ==", "not a stored state" },
        { "a character outside the alphabet", good.dropLastCharacters (1) + "=", "not a stored state" },
        { "a size of zero", "0.", "empty" },
        { "bytes that are no state", "12." + characters (16), "not a Quarvex state" },
        { "a state the reader refuses", storedStateOf ("<PARAMS><?> <!-- ?>" + juce::String::repeatedString ("<a>", 100) + " --></PARAMS>"),
          "not well-formed" },
        // States the reader takes but the processor does not.
        { "another root", storedStateOf ("<FOO><PARAM id=\"drive\" value=\"3\"/></FOO>"), "its root is <FOO>" },
        { "an attribute of 70,000 characters", storedStateOf ("<PARAMS a=\"" + characters (70000) + "\"/>"), "more than a sound can keep" },
        { "1,000 attributes of 64 characters", storedStateOf ("<PARAMS" + manyAttributes + "/>"), "more than a sound can keep" },
    };

    const auto copy = folder.getChildFile ("Quarvex.settings.unreadable");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeStoredValues (file, { { "displayScale", "1.25" }, { "filterState", c.value.toStdString() }, { "windowX", "5" } });
        const auto original = bytesOf (file);
        const ScopedLogCapture log;

        UserSettings settings (file);
        quarvex::UserSettingsPropertySet window (settings);
        EXPECT_EQ (window.getValue ("windowX"), "5");
        const auto message = settings.takeMessageForUser();

        if (c.why == nullptr)
        {
            EXPECT_EQ (window.getValue ("filterState"), c.value);
            EXPECT_FALSE (message.has_value());
            EXPECT_FALSE (copy.exists());
            EXPECT_EQ (readStoredValues (file).count ("filterState"), 1u);
            continue;
        }

        EXPECT_FALSE (window.containsKey ("filterState"));
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->title, "Sound not restored");
        EXPECT_TRUE (message->text.contains (c.why)) << message->text;
        EXPECT_TRUE (message->text.contains ("kept as " + copy.getFullPathName())) << message->text;
        EXPECT_TRUE (bytesOf (copy) == original);

        const auto stored = readStoredValues (file);
        EXPECT_EQ (stored.count ("filterState"), 0u);
        EXPECT_EQ (stored.at ("displayScale"), "1.25");
        EXPECT_EQ (stored.at ("windowX"), "5");

        ASSERT_TRUE (copy.deleteFile());
    }
}

// What JUCE's standalone window reads with JUCE's own XML parser is the reader's tree written out
// again, never the text from the file; and only a short one.
TEST_F (UserSettingsTest, TheStandaloneWindowGetsXmlValuesAsTheReaderWritesThem)
{
    const juce::String loose ("<!-- set up by hand --><DEVICESETUP deviceType='ALSA' audioOutputDeviceName='a &amp; \"b\"'><?pi x?>"
                              "<MIDIINPUT name='keys'/></DEVICESETUP>");
    const juce::String canonical ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"a &amp; &quot;b&quot;\"><MIDIINPUT name=\"keys\"/></DEVICESETUP>");
    const auto tooLong = "<DEVICESETUP deviceType=\"" + juce::String::repeatedString ("&amp;", 4000) + "\"/>";
    writeStoredValues (file, { { "audioSetup", loose.toStdString() }, { "other", tooLong.toStdString() } });

    UserSettings settings (file);
    quarvex::UserSettingsPropertySet window (settings);
    EXPECT_EQ (window.getValue ("audioSetup"), canonical);
    const auto setup = window.getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "a & \"b\"");
    EXPECT_FALSE (window.containsKey ("other"));

    // Nothing was written back from the window.
    EXPECT_TRUE (readStoredValues (file).at ("audioSetup") == loose.toStdString());
}

// The settings file kept as a copy before a value is set aside is on the disk, whole, before
// the file is written again without the value: the copy's bytes and then its folder are
// flushed while the settings file still holds the value.
TEST_F (UserSettingsTest, TheKeptCopyIsOnTheDiskBeforeTheFileIsWrittenWithoutTheValue)
{
    writeStoredValues (file, { { "displayScale", "1.25" }, { "filterState", "bad" } });
    const auto original = bytesOf (file);
    const auto copy = folder.getChildFile ("Quarvex.settings.unreadable");

    struct Flush
    {
        juce::String path;
        juce::int64 size;
        bool settingsFileUnchanged;
    };
    std::vector<Flush> flushes;

    UserSettings settings (file);
    fsyncObserver = [&] (int fd)
    {
        char path[4096] = {};
        const auto length = ::readlink (("/proc/self/fd/" + juce::String (fd)).toRawUTF8(), path, sizeof (path) - 1);
        struct stat info {};
        ::fstat (fd, &info);
        flushes.push_back ({ juce::String::fromUTF8 (path, (int) juce::jmax ((ssize_t) 0, length)), (juce::int64) info.st_size,
                             bytesOf (file) == original });
    };
    const ScopedLogCapture log;
    settings.setValueAside ("filterState", "Sound not restored", "It could not be read.");
    fsyncObserver = nullptr;

    EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.25" } }));
    ASSERT_TRUE (bytesOf (copy) == original);

    const auto flushOf = [&] (const juce::File& f)
    {
        return std::find_if (flushes.begin(), flushes.end(), [&] (const Flush& x) { return x.path == f.getFullPathName(); });
    };
    const auto copyFlush = flushOf (copy);
    ASSERT_NE (copyFlush, flushes.end()) << "the copy was never flushed";
    EXPECT_EQ (copyFlush->size, (juce::int64) original.getSize());
    EXPECT_TRUE (copyFlush->settingsFileUnchanged);

    const auto folderFlush = std::find_if (copyFlush, flushes.end(), [&] (const Flush& x) { return x.path == folder.getFullPathName(); });
    ASSERT_NE (folderFlush, flushes.end()) << "the folder was not flushed after the copy";
    EXPECT_TRUE (folderFlush->settingsFileUnchanged);
}

namespace
{
// The environment variable that makes this test program one of the writers of the test below:
// "<folder>|<name>|<rounds>".
constexpr const char* writerVariable = "QUARVEX_TEST_SETTINGS_WRITER";
constexpr const char* twoWritersTest = "UserSettingsTest.TwoProgramsSavingAtOnceKeepEveryChange";

// Waits up to ten seconds (a test program starting under a busy machine's load takes a while).
template <typename Predicate>
bool waitFor (Predicate done)
{
    for (int i = 0; i < 10000 && ! done(); ++i)
        juce::Thread::sleep (1);
    return done();
}

// As a program that starts, stars one preset and quits, over and over: a holder of its own for
// each key. Waits for the file "go" in the folder, so that both writers start together.
void runAsWriter (const juce::String& spec)
{
    const auto parts = juce::StringArray::fromTokens (spec, "|", "");
    ASSERT_EQ (parts.size(), 3);
    const juce::File folder (parts[0]);
    const auto name = parts[1];
    const int rounds = parts[2].getIntValue();

    ASSERT_TRUE (folder.getChildFile ("ready-" + name).create());
    ASSERT_TRUE (waitFor ([&] { return folder.getChildFile ("go").exists(); }));

    for (int round = 0; round < rounds; ++round)
    {
        UserSettings settings (folder.getChildFile ("Quarvex.settings"));
        ASSERT_TRUE (settings.setValue (quarvex::favouriteKey (name + "_" + juce::String (round)), true));
    }
}

// This test program again, running only the two-writer test as the writer `name`.
pid_t startWriter (const juce::File& folder, const juce::String& name, int rounds)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const auto filter = std::string ("--gtest_filter=") + twoWritersTest;
    const auto variable = std::string (writerVariable) + "=" + (folder.getFullPathName() + "|" + name + "|" + juce::String (rounds)).toStdString();

    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back (*entry);
    environment.push_back (const_cast<char*> (variable.c_str()));
    environment.push_back (nullptr);

    // Quiet, apart from failures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* arguments[] = { const_cast<char*> (program.c_str()), const_cast<char*> (filter.c_str()), nullptr };
    pid_t pid = -1;
    const int error = ::posix_spawn (&pid, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy (&actions);
    return error == 0 ? pid : -1;
}
} // namespace

// Two programs on one settings file (two instances of the standalone program, or two hosts with
// the plug-in open) star presets at the same moments, over and over: every star is kept. Each
// reads the file again, merges its change and writes it under the lock on the file beside it.
TEST_F (UserSettingsTest, TwoProgramsSavingAtOnceKeepEveryChange)
{
    if (const char* spec = std::getenv (writerVariable))
    {
        runAsWriter (spec);
        return;
    }

    constexpr int rounds = 40;
    const juce::StringArray names { "a", "b" };
    std::vector<pid_t> writers;

    // In memory where the system has such a folder: the saves flush to the disk, which is slow
    // on a busy machine, and what is tested here is their order.
    const juce::File memory ("/dev/shm");
    const auto shared = memory.isDirectory() ? memory.getChildFile ("quarvex-settings-test-" + juce::Uuid().toString()) : folder;
    ASSERT_TRUE (shared.createDirectory());
    const auto sharedFile = shared.getChildFile (file.getFileName());
    const auto removeShared = juce::ScopeGuard { [&] { shared.deleteRecursively(); } };

    for (const auto& name : names)
        writers.push_back (startWriter (shared, name, rounds));

    for (const auto pid : writers)
        ASSERT_GT (pid, 0);

    EXPECT_TRUE (waitFor ([&] { return shared.getChildFile ("ready-a").exists() && shared.getChildFile ("ready-b").exists(); }));
    ASSERT_TRUE (shared.getChildFile ("go").create());

    for (const auto pid : writers)
    {
        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a writer failed";
    }

    const auto stored = readStoredValues (sharedFile);
    int lost = 0;

    for (const auto& name : names)
        for (int round = 0; round < rounds; ++round)
            if (stored.count (quarvex::favouriteKey (name + "_" + juce::String (round)).toStdString()) == 0)
                ++lost;

    EXPECT_EQ (lost, 0) << "of " << 2 * rounds << " stars";
    EXPECT_EQ ((int) stored.size(), 2 * rounds);
}

namespace
{
// Runs the message loop until `done`, for at most ten seconds.
template <typename Predicate>
bool pumpMessagesUntil (Predicate done)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;

    while (! done() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    }

    return done();
}
} // namespace

// While another holder (here the test itself, as another process would) has the lock, a save
// never blocks the window: the change waits in memory and is written once the lock is given up,
// tried again on the message thread. A lock held past the bound (a process stopped in its save)
// lets the save go ahead without it, told once in the window. A lock file that cannot be used
// (a FIFO, a folder, a link) does not stop the save either, and is told once, with the file
// and why.
TEST_F (UserSettingsTest, ASaveNeverBlocksTheWindowAndAnUnlockedSaveIsTold)
{
    const auto lockFile = folder.getChildFile (".Quarvex.settings.lock");

    {
        UserSettings settings (file);
        auto held = std::make_unique<quarvex::files::ScopedFileLock> (lockFile, 0);
        ASSERT_TRUE (held->isLocked());

        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (settings.setValue ("displayScale", 1.5));
        EXPECT_TRUE (settings.setValue ("showTooltips", false));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 100.0);
        EXPECT_EQ (settings.getDoubleValue ("displayScale"), 1.5);

        // Still waiting a while later, and nothing written meanwhile.
        pumpMessagesUntil ([&] { return juce::Time::getMillisecondCounterHiRes() - started > 300.0; });
        EXPECT_FALSE (file.exists()) << "written while another holder had the lock";

        held = nullptr;
        EXPECT_TRUE (pumpMessagesUntil ([&] { return file.exists(); }));
        EXPECT_EQ (readStoredValues (file), (StoredValues { { "displayScale", "1.5" }, { "showTooltips", "0" } }));
        EXPECT_FALSE (settings.takeMessageForUser().has_value());
    }

    {
        // Held for good: saved without it once the bound has passed, and told once.
        const ScopedLogCapture log;
        UserSettings settings (file);
        const quarvex::files::ScopedFileLock held (lockFile, 0);
        ASSERT_TRUE (held.isLocked());
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (settings.setValue ("windowX", 10));
        EXPECT_TRUE (pumpMessagesUntil ([&] { return file.exists() && readStoredValues (file).count ("windowX") == 1; }));
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 1900.0);

        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->title, "Settings saved without a lock");
        EXPECT_TRUE (message->text.contains ("another process has held the lock file " + lockFile.getFullPathName())) << message->text;
    }
    ASSERT_TRUE (lockFile.deleteFile());

    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* why;
    };
    const Case cases[] = {
        { "a FIFO", [&] { ASSERT_EQ (::mkfifo (lockFile.getFullPathName().toRawUTF8(), 0600), 0); }, "is not a regular file" },
        { "a folder", [&] { ASSERT_TRUE (lockFile.createDirectory()); }, "could not be opened" },
        { "a link", [&] { ASSERT_EQ (::symlink ("elsewhere", lockFile.getFullPathName().toRawUTF8()), 0); }, "could not be opened" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.make();
        const ScopedLogCapture log;
        UserSettings settings (file);
        EXPECT_TRUE (settings.setValue ("windowX", c.name));
        EXPECT_EQ (readStoredValues (file).at ("windowX"), c.name);
        ASSERT_EQ (log.messages().size(), 1u);
        EXPECT_NE (log.messages()[0].find ("saved without the lock"), std::string::npos) << log.messages()[0];
        EXPECT_FALSE (folder.getChildFile ("elsewhere").exists());

        const auto message = settings.takeMessageForUser();
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->title, "Settings saved without a lock");
        EXPECT_TRUE (message->text.contains (lockFile.getFullPathName() + " " + c.why)) << message->text;

        // Once: the next saves go ahead as well, and are only logged.
        EXPECT_TRUE (settings.setValue ("windowY", c.name));
        EXPECT_EQ (readStoredValues (file).at ("windowY"), c.name);
        EXPECT_FALSE (settings.takeMessageForUser().has_value());
        ASSERT_TRUE (lockFile.deleteRecursively());
    }
}

// The largest sound the program takes, kept as the stored sound the way JUCE's standalone window
// keeps it at close and restores it at the next start, comes back value for value.
TEST_F (UserSettingsTest, TheLargestSoundComesBackWholeAsTheStoredSound)
{
    const auto largest = teststate::largestAcceptedState();
    QuarvexAudioProcessor closing;
    closing.setStateInformation (largest.getData(), (int) largest.getSize());
    juce::MemoryBlock kept;
    closing.getStateInformation (kept);

    {
        UserSettings settings (file);
        quarvex::UserSettingsPropertySet window (settings);
        window.setValue ("filterState", kept.toBase64Encoding());
    }

    UserSettings settings (file);
    quarvex::UserSettingsPropertySet window (settings);
    EXPECT_FALSE (settings.takeMessageForUser().has_value());

    juce::MemoryBlock restoredBytes;
    ASSERT_TRUE (restoredBytes.fromBase64Encoding (window.getValue ("filterState")));
    QuarvexAudioProcessor starting;
    starting.setStateInformation (restoredBytes.getData(), (int) restoredBytes.getSize());

    for (auto* parameter : closing.getParameterList())
        EXPECT_EQ (parameter->getValue(), starting.parameters.getParameter (parameter->getParameterID())->getValue()) << parameter->getParameterID();

    juce::MemoryBlock again;
    starting.getStateInformation (again);
    EXPECT_TRUE (again == kept);
}

// The sound stored at close that the settings file could not take (a full disk) is told of at
// the next start; the sound stored before is restored. A stored sound saved after all (with a
// later key, before the window went) leaves nothing to tell.
TEST_F (UserSettingsTest, AStoredSoundLostAtCloseIsToldAtTheNextStart)
{
    const auto before = storedStateOf ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>");
    const auto closing = storedStateOf ("<PARAMS><PARAM id=\"drive\" value=\"9\"/></PARAMS>");
    const auto note = quarvex::UserSettingsPropertySet::unsavedSoundNote (file);

    for (const bool savedLater : { false, true })
    {
        SCOPED_TRACE (savedLater ? "saved later" : "lost");
        writeStoredValues (file, { { "filterState", before.toStdString() } });

        {
            // The disk stays full until the holder, too, has gone (its own last try fails as well).
            const ScopedLogCapture log;
            std::optional<testfiles::ScopedNoFileWrites> full;
            UserSettings settings (file);
            auto window = std::make_unique<quarvex::UserSettingsPropertySet> (settings);
            full.emplace();
            window->setValue ("filterState", closing);

            if (savedLater)
            {
                full.reset();
                window->setValue ("windowX", 5);
                full.emplace();
            }

            window = nullptr;
        }

        EXPECT_EQ (note.exists(), ! savedLater);
        EXPECT_EQ (readStoredValues (file).at ("filterState"), (savedLater ? closing : before).toStdString());

        UserSettings settings (file);
        quarvex::UserSettingsPropertySet window (settings);
        const auto message = settings.takeMessageForUser();
        EXPECT_FALSE (note.exists());

        if (savedLater)
        {
            EXPECT_FALSE (message.has_value());
            continue;
        }

        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (message->title, "Sound not stored");
        EXPECT_TRUE (message->text.contains ("could not store its sound")) << message->text;
        EXPECT_TRUE (message->text.contains ("It starts with the sound it stored before.")) << message->text;
        EXPECT_EQ (window.getValue ("filterState"), before);
    }
}

// A name from the file is cut in the message about it: a root tag of 200,000 characters once
// made a dialog wider than the screen.
TEST_F (UserSettingsTest, ANameFromAnUnreadableFileIsCutInTheMessage)
{
    ASSERT_TRUE (file.replaceWithText ("<" + juce::String::repeatedString ("T", 200000) + "/>"));
    const ScopedLogCapture log;
    UserSettings settings (file);
    const auto message = settings.takeMessageForUser();
    ASSERT_TRUE (message.has_value());
    EXPECT_TRUE (message->text.contains ("its root is <" + juce::String::repeatedString ("T", 40) + juce::String::charToString (0x2026) + ">")) << message->text;
    EXPECT_LT (message->text.length(), 3 * file.getFullPathName().length() + 300);
}
