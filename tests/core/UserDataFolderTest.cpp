#include "core/UserDataFolder.h"
#include "core/UserSettings.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// XDG_CONFIG_HOME in the environment while it lives (unset for nullptr).
struct ScopedConfigHomeVariable
{
    explicit ScopedConfigHomeVariable (const char* value)
    {
        if (const char* current = std::getenv ("XDG_CONFIG_HOME"))
            previous = std::string (current);

        if (value != nullptr)
            ::setenv ("XDG_CONFIG_HOME", value, 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedConfigHomeVariable()
    {
        if (previous.has_value())
            ::setenv ("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }

    std::optional<std::string> previous;
};

// The lookup, on a thread of its own, given two seconds. One that blocks on a FIFO at `userDirs`
// is then let go (a writer opens the FIFO and closes it again); one that never ends (reading
// /dev/zero) is left behind, so that the test fails rather than hangs.
template <typename Lookup>
auto lookUpWithin (const juce::File& userDirs, Lookup lookup) -> std::optional<decltype (lookup())>
{
    std::packaged_task<decltype (lookup())()> task (lookup);
    auto result = task.get_future();
    std::thread (std::move (task)).detach();

    if (result.wait_for (std::chrono::seconds (2)) == std::future_status::ready)
        return result.get();

    const int fd = ::open (userDirs.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close (fd);
    return std::nullopt;
}

juce::File userDirsFile (const testfiles::ScopedTemporaryHome& home)
{
    return home.folder.getChildFile (".config/user-dirs.dirs");
}
} // namespace

// The lookup gives what JUCE's own gives wherever the user-dirs file is an ordinary one, with
// or without an XDG_CONFIG_HOME line and whatever the environment says.
TEST (UserDataFolder, IsJucesFolderWhereverUserDirsIsAnOrdinaryFile)
{
    struct Case
    {
        const char* name;
        const char* userDirs;        // nullptr: no file
        const char* variable;        // XDG_CONFIG_HOME in the environment, or nullptr
        const char* expected;        // under the home folder
    };

    const char* const fromXdgUserDirs = "# This file is written by xdg-user-dirs-update\n"
                                        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";

    const Case cases[] = {
        { "no file", nullptr, nullptr, ".config" },
        { "the file xdg-user-dirs writes", fromXdgUserDirs, nullptr, ".config" },
        { "the variable set elsewhere, which JUCE does not read", fromXdgUserDirs, "/nonexistent-config", ".config" },
        { "a line naming a folder under $HOME", "XDG_CONFIG_HOME=\"$HOME/conf\"\n", nullptr, "conf" },
        { "a line naming it with ~ and spaces", "  XDG_CONFIG_HOME = ~/conf \r\n", nullptr, "conf" },
        { "a line naming it by its full path", "XDG_CONFIG_HOME=\"@HOME@/conf\"", nullptr, "conf" },
        { "a line naming a folder that does not exist", "XDG_CONFIG_HOME=\"$HOME/missing\"\n", nullptr, ".config" },
        { "the first line naming a folder that exists", "XDG_CONFIG_HOME=\"$HOME/missing\"\nXDG_CONFIG_HOME=\"$HOME/conf\"\n", nullptr, "conf" },
        { "a line with a byte order mark in front", "@BOM@XDG_CONFIG_HOME=\"$HOME/conf\"\n", nullptr, "conf" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const testfiles::ScopedTemporaryHome home;
        const ScopedConfigHomeVariable variable (c.variable);
        ASSERT_TRUE (home.folder.getChildFile ("conf").createDirectory());

        if (c.userDirs != nullptr)
        {
            ASSERT_TRUE (userDirsFile (home).getParentDirectory().createDirectory());
            const auto text = juce::String (c.userDirs).replace ("@HOME@", home.folder.getFullPathName())
                                  .replace ("@BOM@", juce::String::charToString (0xfeff));
            ASSERT_TRUE (userDirsFile (home).replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        EXPECT_EQ (quarvex::userDataFolder(), home.folder.getChildFile (c.expected));
        EXPECT_EQ (quarvex::userDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
        EXPECT_EQ (quarvex::UserSettings().getFile(), home.folder.getChildFile (c.expected).getChildFile ("Quarvex/Quarvex.settings"));
    }
}

// JUCE would block for good on a FIFO at ~/.config/user-dirs.dirs and read a link to /dev/zero
// until memory runs out; nor does it need to take a folder from the working folder. The lookup
// reads none of them and gives ~/.config at once, and so does the settings file's.
TEST (UserDataFolder, AFifoADeviceOrAHugeUserDirsFileIsNotRead)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    };

    const auto lineNamingConf = juce::String ("XDG_CONFIG_HOME=\"$HOME/conf\"\n");
    const Case cases[] = {
        { "a FIFO", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a link to /dev/zero", [] (const juce::File& f) { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); } },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); } },
        { "a file over the size limit", [&] (const juce::File& f)
          { ASSERT_TRUE (f.replaceWithText (lineNamingConf + juce::String::repeatedString ("#", (int) quarvex::maxUserDirsBytes))); } },
        { "a folder named from the working folder", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("XDG_CONFIG_HOME=conf\n")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const testfiles::ScopedTemporaryHome home;
        const auto userDirs = userDirsFile (home);
        ASSERT_TRUE (userDirs.getParentDirectory().createDirectory());
        ASSERT_TRUE (home.folder.getChildFile ("conf").createDirectory());
        c.make (userDirs);

        // The working folder is the home folder, where "conf" exists.
        const auto workingFolder = juce::File::getCurrentWorkingDirectory();
        ASSERT_TRUE (home.folder.setAsCurrentWorkingDirectory());

        EXPECT_EQ (lookUpWithin (userDirs, [] { return quarvex::userDataFolder(); }), home.folder.getChildFile (".config"));
        EXPECT_EQ (lookUpWithin (userDirs, [] { return quarvex::UserSettings().getFile(); }),
                   home.folder.getChildFile (".config/Quarvex/Quarvex.settings"));

        workingFolder.setAsCurrentWorkingDirectory();
    }
}
