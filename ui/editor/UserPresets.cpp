#include "ui/editor/UserPresets.h"

#include "core/FileReading.h"
#include "core/FileReplacement.h"
#include "core/StateAcceptance.h"
#include "core/StateDocument.h"
#include "core/UserDataFolder.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cwctype>
#include <fcntl.h>
#include <filesystem>
#include <locale.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quarvex::ui
{
namespace
{
// Letters and digits of every script, classified by the C library's Unicode tables of the
// C.UTF-8 locale, whatever locale the host process runs in (a process left in the "C" locale
// would call every non-ASCII letter a symbol). Only ASCII letters and digits when that locale
// is missing.
bool isLetterOrDigit (juce::juce_wchar c)
{
    static const locale_t unicode = newlocale (LC_CTYPE_MASK, "C.UTF-8", (locale_t) nullptr);

    if (c < 128)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');

    return unicode != (locale_t) nullptr && iswalnum_l ((wint_t) c, unicode) != 0;
}

juce::String failure (const juce::String& what, const juce::String& why)
{
    return why.isEmpty() ? what : what + ": " + why;
}

// The parameter document in a preset file's bytes, or nullptr and why not, for the user.
std::unique_ptr<juce::XmlElement> readPresetDocument (const juce::MemoryBlock& bytes, juce::String& problem)
{
    auto document = quarvex::state::parseDocument (static_cast<const char*> (bytes.getData()), bytes.getSize(), &problem);

    if (document == nullptr)
    {
        problem = "it is not a Quarvex preset: " + problem;
        return nullptr;
    }

    quarvex::state::Sound sound;

    if (const auto accepted = quarvex::state::acceptDocument (*document, sound); accepted.failed())
    {
        problem = accepted.getErrorMessage();
        return nullptr;
    }

    return document;
}
} // namespace

juce::File userPresetDirectory()
{
    return quarvex::userDataFolder()
        .getChildFile ("Quarvex")
        .getChildFile ("User");
}

juce::String sanitisePresetFileName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return "preset";

    juce::String result;
    int bytes = 0;

    for (auto p = trimmed.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (! (isLetterOrDigit (c) || c == ' ' || c == '-' || c == '.' || c == '_'))
            c = '_';

        if (result.isEmpty() && c == '.')
            c = '_';

        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);

        if (bytes > maxPresetStemBytes)
            break;

        result += c;
    }

    return result;
}

juce::File userPresetFile (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (sanitisePresetFileName (name) + ".xml");
}

juce::String presetFileText (juce::XmlElement document, const juce::String& name)
{
    document.setAttribute ("displayName", quarvex::state::limitName (name));
    return document.toString();
}

juce::Result writeUserPresetFile (const juce::File& target, const juce::String& text)
{
    // Never a file that "Load preset from file" would refuse: the old file stays instead.
    if (text.getNumBytesAsUTF8() > (size_t) maxPresetFileBytes)
        return juce::Result::fail (failure ("Could not save " + target.getFullPathName(), "it would be larger than a preset can be (1 MiB)"));

    juce::String problem;

    if (readPresetDocument (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), problem) == nullptr)
        return juce::Result::fail (failure ("Could not save " + target.getFullPathName(), "Quarvex could not load it again: " + problem));

    const auto result = quarvex::files::replaceFileContent (target, text);

    if (result.failed())
        return juce::Result::fail (failure ("Could not save " + target.getFullPathName(), result.getErrorMessage()));

    return juce::Result::ok();
}

ExistingPresetFile existingPresetFile (const juce::File& file)
{
    struct stat entry {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &entry) != 0)
        return ExistingPresetFile::none;

    const auto resolved = quarvex::files::resolveLinks (file);

    if (resolved == juce::File())
        return ExistingPresetFile::refused;

    struct stat info {};

    if (::stat (resolved.getFullPathName().toRawUTF8(), &info) != 0)
        return ExistingPresetFile::replaceable;   // a link that leads nowhere (yet)

    if (! S_ISREG (info.st_mode) || quarvex::files::isReadOnly (resolved))
        return ExistingPresetFile::refused;

    return ExistingPresetFile::replaceable;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error) && ! error;
}

juce::Result readUserPresetFile (const juce::File& file, UserPresetDocument& out)
{
    const auto what = "Could not load " + file.getFullPathName();
    const auto content = quarvex::files::readRegularFile (file, (size_t) maxPresetFileBytes);

    if (content.outcome != quarvex::files::FileContent::Outcome::read)
        return juce::Result::fail (failure (what, quarvex::files::reasonNotRead (content, "a preset can be (1 MiB)")));

    juce::String problem;
    auto document = readPresetDocument (content.bytes, problem);

    if (document == nullptr)
        return juce::Result::fail (failure (what, problem));

    out.name = quarvex::state::limitName (document->hasAttribute ("displayName") ? document->getStringAttribute ("displayName")
                                                                                 : file.getFileNameWithoutExtension());
    out.document = std::move (document);
    return juce::Result::ok();
}

std::optional<juce::String> storedPresetName (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    UserPresetDocument stored;

    if (readUserPresetFile (file, stored).failed())
        return std::nullopt;

    return stored.name;
}

namespace
{
// The programs started to open a folder, each reaped once it has finished. Nothing waits for
// them: a poll on the message thread asks each one without blocking (xdg-open may run the file
// manager in the foreground and live as long as its window). Gone when JUCE shuts down; a
// program still running then is left to the system.
class FolderOpeners final : private juce::Timer,
                            private juce::DeletedAtShutdown
{
public:
    ~FolderOpeners() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    void watch (pid_t pid, std::function<void (bool opened)> finished)
    {
        running.push_back ({ pid, std::move (finished) });
        startTimer (pollMilliseconds);
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FolderOpeners)

private:
    FolderOpeners() = default;

    struct Opener
    {
        pid_t pid;
        std::function<void (bool)> finished;
    };

    static constexpr int pollMilliseconds = 100;

    void timerCallback() override
    {
        std::vector<std::pair<std::function<void (bool)>, bool>> done;

        for (auto it = running.begin(); it != running.end();)
        {
            int status = 0;
            const auto result = waitpid (it->pid, &status, WNOHANG);

            if (result == 0 || (result < 0 && errno == EINTR))
            {
                ++it;
                continue;
            }

            // Reaped here, or already by the host (which then has its status): a program that
            // ran and said nothing counts as having opened the folder.
            const bool opened = result != it->pid || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
            done.emplace_back (std::move (it->finished), opened);
            it = running.erase (it);
        }

        if (running.empty())
            stopTimer();

        // Told after the list is settled: a callback may start another.
        for (auto& [finished, opened] : done)
            if (finished)
                finished (opened);
    }

    std::vector<Opener> running;

    JUCE_DECLARE_NON_COPYABLE (FolderOpeners)
};

JUCE_IMPLEMENT_SINGLETON (FolderOpeners)

// Starts the program with the argument list, its standard streams on /dev/null, with the
// signal handling of a fresh process and none of the host's open files. The process id, or
// nothing when it could not be started (not found, not executable).
std::optional<pid_t> spawnDetachedFromHost (const char* program, const juce::String& argument)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&actions);
    posix_spawnattr_init (&attributes);

    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
   #if defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
   #endif

    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string programName (program), argumentText (argument.toStdString());
    char* const argv[] = { programName.data(), argumentText.data(), nullptr };
    pid_t pid = 0;
    const int error = posix_spawnp (&pid, program, &actions, &attributes, argv, environ);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    if (error != 0)
        return std::nullopt;

    return pid;
}
} // namespace

void revealFolder (const juce::File& folder, std::function<void (bool opened)> finished)
{
    const auto pid = spawnDetachedFromHost ("xdg-open", folder.getFullPathName());

    if (! pid.has_value())
    {
        if (finished)
            finished (false);

        return;
    }

    FolderOpeners::getInstance()->watch (*pid, std::move (finished));
}
} // namespace quarvex::ui
