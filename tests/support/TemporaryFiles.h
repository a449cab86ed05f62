#pragma once

// Files and folders of a test's own: folders with names no other test process can pick (ctest
// runs test programs in parallel), HOME pointed at such a folder so the user's real settings
// and presets are never touched, and failing writes.

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace testfiles
{
// A new, empty folder in the temporary directory, named with a UUID.
inline juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + "-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

// HOME set to a new folder while it lives; the folder is removed afterwards.
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previous = std::string (home);

        folder = makeTemporaryFolder ("quarvex-home");
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (previous.has_value())
            ::setenv ("HOME", previous->c_str(), 1);
        else
            ::unsetenv ("HOME");

        folder.deleteRecursively();
    }

    // Where the per-user settings file lives under this HOME.
    juce::File settingsFile() const { return folder.getChildFile (".config/Quarvex/Quarvex.settings"); }

    // Where the user presets live under this HOME.
    juce::File userPresetFolder() const { return folder.getChildFile (".config/Quarvex/User"); }

    juce::File folder;

private:
    std::optional<std::string> previous;
};

// Makes every write to a regular file fail while it lives (the limit on file sizes is 0), as a
// full disk would; it stops a write where a read-only folder would not (tests may run as root).
struct ScopedNoFileWrites
{
    ScopedNoFileWrites()
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit none = previous;
        none.rlim_cur = 0;
        setrlimit (RLIMIT_FSIZE, &none);
    }

    ~ScopedNoFileWrites()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace testfiles
