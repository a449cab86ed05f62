#include "core/UserSettings.h"

#include "core/FileLock.h"
#include "core/FileReading.h"
#include "core/FileReplacement.h"
#include "core/StateDocument.h"
#include "core/UserDataFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvex
{
namespace
{
// JUCE's XML properties format: <PROPERTIES><VALUE name="key" val="text"/>...</PROPERTIES>,
// where a value that is itself an XML document is stored as the VALUE's child element.
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

// The settings file lives in the folder Quarvex of the per-user application-data folder,
// where JUCE puts it on its own on Windows (%APPDATA%\Quarvex). On Linux JUCE would use
// ~/.Quarvex, so there the folder is given as an absolute path, ~/.config/Quarvex, which
// JUCE takes as it is. This is the one place that knows about the difference.
juce::String settingsFolderName()
{
   #if JUCE_LINUX || JUCE_BSD
    return userDataFolder().getChildFile ("Quarvex").getFullPathName();
   #else
    return {};
   #endif
}

// Why the standard file cannot be used at all, or nothing. A home folder whose path is not
// UTF-8 would reach JUCE's paths changed, and the settings would go to a folder of another name.
juce::String standardFileProblem()
{
   #if JUCE_LINUX || JUCE_BSD
    if (const char* home = std::getenv ("HOME"))
        if (! juce::CharPointer_UTF8::isValidString (home, (int) std::strlen (home)))
            return "the path of the home folder is not UTF-8 text";
   #endif
    return {};
}

void logSettingsProblem (const juce::String& message)
{
    juce::Logger::writeToLog ("user settings: " + message);
}

juce::String systemError (int error)
{
    return juce::String (std::strerror (error));
}

juce::String sizeText (int bytes)
{
    return juce::String (bytes / 1024) + " KiB";
}

// What a read of the settings file found: the keys and values in the file's order (a key
// given twice takes its last value), or why the file could not be read.
struct FileRead
{
    enum class Outcome
    {
        missing,
        read,
        unreadable
    };

    Outcome outcome = Outcome::missing;
    std::vector<std::pair<juce::String, juce::String>> values;
    juce::String problem;
};

// The file's bytes when it is a regular file (links followed) of at most maxBytes; anything
// else (a FIFO, a device, a folder) is refused without being opened for reading.
FileRead readBytes (const juce::File& file, int maxBytes, juce::MemoryBlock& data)
{
    using Outcome = files::FileContent::Outcome;
    auto content = files::readRegularFile (file, (size_t) maxBytes);
    FileRead result;

    switch (content.outcome)
    {
        case Outcome::read:
            result.outcome = FileRead::Outcome::read;
            data = std::move (content.bytes);
            return result;

        case Outcome::missing:        return result;
        case Outcome::folder:         result.problem = "it is a folder"; break;
        case Outcome::notRegularFile: result.problem = "it is not a regular file"; break;
        case Outcome::tooLarge:       result.problem = "it is larger than " + sizeText (maxBytes); break;
        case Outcome::failed:         result.problem = content.error; break;
    }

    result.outcome = FileRead::Outcome::unreadable;
    return result;
}

// Why the folders on the way to the file cannot be gone through (a link loop, a folder that may
// not be read, a file in a folder's place), or nothing: then there is no file to move aside,
// and the folder is what the user must hear of.
juce::String folderProblem (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto path = folder.getFullPathName().toRawUTF8();
    struct stat info {};

    if (::stat (path, &info) != 0)
        return errno == ENOENT ? juce::String() : systemError (errno);

    if (! S_ISDIR (info.st_mode))
        return "it is not a folder";

    if (::access (path, R_OK | X_OK) != 0)
        return systemError (errno);

    return {};
}

// The keys and values of the bytes of a settings file.
FileRead parseSettings (const juce::MemoryBlock& data)
{
    FileRead result;
    result.outcome = FileRead::Outcome::read;

    const auto unreadable = [&result] (const juce::String& problem)
    {
        result.outcome = FileRead::Outcome::unreadable;
        result.problem = problem;
        return result;
    };

    if (data.isEmpty())
        return unreadable ("it is empty");

    auto* bytes = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    if (std::memchr (bytes, 0, size) != nullptr || ! juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return unreadable ("it is not UTF-8 text");

    juce::String problem;
    const auto document = state::parseDocument (bytes, size, &problem);

    if (document == nullptr)
        return unreadable ("it is not a settings document: " + problem);

    if (! document->hasTagName (fileTag))
        return unreadable ("it is not a settings document: its root is <" + state::nameForMessage (document->getTagName()) + ">");

    for (const auto* element : document->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute (nameAttribute);

        if (name.isEmpty())
            continue;

        if (const auto* child = element->getFirstChildElement())
            result.values.emplace_back (name, child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            result.values.emplace_back (name, element->getStringAttribute (valueAttribute));
    }

    return result;
}

// A value that is an XML document is stored as that element, as JUCE's PropertiesFile does,
// but only when the program's XML reader accepts it and it leaves the file within the nesting
// limit (under the file's root and the VALUE element); any other value is stored as text.
std::unique_ptr<juce::XmlElement> valueAsElement (const juce::String& value)
{
    if (! value.trimStart().startsWithChar ('<'))
        return nullptr;

    return state::parseDocument (value, nullptr, state::maxNestingDepth - 2);
}

// The file as it is written: a key a line, or all on one line (which takes less room) when the
// lines would not fit within the size limit.
enum class Layout
{
    lines,
    oneLine
};

juce::String settingsFileText (const std::vector<std::pair<juce::String, juce::String>>& values, Layout layout)
{
    juce::XmlElement document (fileTag);

    // Built from the last to the first: adding a child at the end walks all the others.
    for (auto entry = values.rbegin(); entry != values.rend(); ++entry)
    {
        auto element = std::make_unique<juce::XmlElement> (valueTag);
        element->setAttribute (nameAttribute, entry->first);

        if (auto child = valueAsElement (entry->second))
            element->addChildElement (child.release());
        else
            element->setAttribute (valueAttribute, entry->second);

        document.prependChildElement (element.release());
    }

    return layout == Layout::lines ? document.toString() : document.toString (juce::XmlElement::TextFormat().singleLine());
}

// Every read-merge-write of the file takes the lock on this file beside it, so that two
// processes saving at once each merge the other's keys. Saves are made on the message thread,
// so a save only tries for the lock for lockTryMs (a holder keeps it for one save, a few
// milliseconds); while another process holds it, the change waits in memory and the save is
// tried again every lockRetryMs, without blocking the window. Only a process that is stopped or
// stuck in the middle of its own save holds the lock for lockWaitMs (the system drops the lock
// of a process that ends); the save then goes ahead without it, which puts its change on the
// disk now rather than risk losing it at quit. The last save, as the holder goes, waits for
// the lock up to lockWaitMs at once.
constexpr int lockTryMs = 5;
constexpr int lockRetryMs = 100;
constexpr int lockWaitMs = 2000;

juce::File lockFileFor (const juce::File& file)
{
    return file.getSiblingFile ("." + file.getFileName() + ".lock");
}

// Where an unreadable settings file is kept: beside it, under its name followed by
// ".unreadable", and "-2", "-3" and so on while that name is taken.
juce::File keptCopyName (const juce::File& original, int attempt)
{
    return original.getSiblingFile (original.getFileName() + ".unreadable" + (attempt > 1 ? "-" + juce::String (attempt) : juce::String()));
}

// The file a kept copy is named after: the file a link points at when that is a regular file,
// otherwise whatever is at the settings path itself, which for a link is the link.
juce::File keptOriginal (const juce::File& file)
{
    const auto target = files::resolveLinks (file);
    struct stat info {};

    if (target != juce::File() && ::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode))
        return target;

    return file;
}

// Renames without replacing anything already at the new name (errno EEXIST then).
bool renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto* fromPath = from.getFullPathName().toRawUTF8();
    const auto* toPath = to.getFullPathName().toRawUTF8();

    if (::renameat2 (AT_FDCWD, fromPath, AT_FDCWD, toPath, RENAME_NOREPLACE) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // A file system that cannot refuse by itself.
    struct stat info {};

    if (::lstat (toPath, &info) == 0)
    {
        errno = EEXIST;
        return false;
    }

    return ::rename (fromPath, toPath) == 0;
}
} // namespace

juce::PropertiesFile::Options userSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Quarvex";
    options.filenameSuffix = "settings";
    options.folderName = settingsFolderName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

//==============================================================================
const juce::String* UserSettings::Values::find (const juce::String& key) const
{
    const auto found = positions.find (key);
    return found == positions.end() ? nullptr : &list[found->second].second;
}

void UserSettings::Values::set (const juce::String& key, const juce::String& value)
{
    const auto found = positions.find (key);

    if (found != positions.end())
    {
        list[found->second].second = value;
        return;
    }

    positions.emplace (key, list.size());
    list.emplace_back (key, value);
}

void UserSettings::Values::remove (const juce::String& key)
{
    const auto found = positions.find (key);

    if (found == positions.end())
        return;

    const auto index = found->second;
    list.erase (list.begin() + (std::ptrdiff_t) index);
    positions.erase (found);

    for (auto& entry : positions)
        if (entry.second > index)
            --entry.second;
}

//==============================================================================
UserSettings::UserSettings()
    : unusableReason (standardFileProblem())
{
    if (unusableReason.isEmpty())
        file = userSettingsOptions().getDefaultFile();
    else
        logSettingsProblem ("no settings file: " + unusableReason);

    reloadLocked();
}

UserSettings::UserSettings (const juce::File& fileToUse)
    : file (fileToUse)
{
    reloadLocked();
}

UserSettings::~UserSettings()
{
    retry.stopTimer();
    const juce::ScopedLock sl (lock);

    if ((! unsavedValues.empty() || ! unsavedRemovals.empty()) && file != juce::File())
    {
        const files::ScopedFileLock otherProcesses (lockFileFor (file), lockWaitMs);
        lockProblem = otherProcesses.getProblem();
        reloadLocked();
        saveLocked();
    }
}

juce::File UserSettings::getFile() const
{
    return file;
}

juce::String UserSettings::getValue (juce::StringRef key, const juce::String& defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = values.find (key);
    return value != nullptr ? *value : defaultValue;
}

bool UserSettings::getBoolValue (juce::StringRef key, bool defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = values.find (key);
    return value != nullptr ? value->getIntValue() != 0 : defaultValue;
}

int UserSettings::getIntValue (juce::StringRef key, int defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = values.find (key);
    return value != nullptr ? value->getIntValue() : defaultValue;
}

double UserSettings::getDoubleValue (juce::StringRef key, double defaultValue) const
{
    const juce::ScopedLock sl (lock);
    const auto* value = values.find (key);
    return value != nullptr ? value->getDoubleValue() : defaultValue;
}

bool UserSettings::containsKey (juce::StringRef key) const
{
    const juce::ScopedLock sl (lock);
    return values.find (key) != nullptr;
}

bool UserSettings::setValue (const juce::String& key, const juce::var& value)
{
    // A key must have a name (JUCE's format drops nameless ones).
    if (key.isEmpty())
        return true;

    const juce::ScopedLock sl (lock);

    // Compared with the file as it is now (read without the lock: a save replaces the file
    // whole, so it is never seen half written; the save reads it again under the lock).
    reloadLocked();
    const auto text = value.toString();
    const auto* current = values.find (key);

    if (current == nullptr || *current != text)
    {
        values.set (key, text);
        unsavedValues[key] = text;
    }

    unsavedRemovals.erase (key);

    if (! save())
        return false;

    // Left out as it could not be stored.
    const auto* stored = values.find (key);
    return stored != nullptr && *stored == text;
}

bool UserSettings::removeValue (const juce::String& key)
{
    const juce::ScopedLock sl (lock);

    reloadLocked();
    unsavedValues.erase (key);

    if (values.find (key) != nullptr)
    {
        values.remove (key);
        unsavedRemovals.insert (key);
    }

    return save();
}

std::map<juce::String, juce::String> UserSettings::getAllValues() const
{
    const juce::ScopedLock sl (lock);
    return { values.entries().begin(), values.entries().end() };
}

bool UserSettings::save()
{
    if (unsavedValues.empty() && unsavedRemovals.empty())
        return true;

    if (file == juce::File())
        return saveFailed (unusableReason);

    const auto otherProcesses = lockOtherProcessesOut();

    // Held by another process: tried again soon.
    if (otherProcesses == nullptr)
        return true;

    reloadLocked();
    return saveLocked();
}

std::unique_ptr<files::ScopedFileLock> UserSettings::lockOtherProcessesOut()
{
    lockProblem.clear();
    auto held = std::make_unique<files::ScopedFileLock> (lockFileFor (file), lockTryMs);

    if (held->isLocked())
    {
        waitingForLockSince.reset();
        retry.stopTimer();
        return held;
    }

    if (held->isHeldElsewhere())
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! waitingForLockSince.has_value())
            waitingForLockSince = now;

        if (now - *waitingForLockSince < lockWaitMs)
        {
            retry.startTimer (lockRetryMs);
            return nullptr;
        }

        lockProblem = "another process has held the lock file " + lockFileFor (file).getFullPathName() + " for more than "
                    + juce::String (lockWaitMs / 1000) + " s";
    }
    else
    {
        lockProblem = held->getProblem();
    }

    // The save goes ahead without the lock (told once it is made).
    waitingForLockSince.reset();
    retry.stopTimer();
    return held;
}

void UserSettings::retrySave()
{
    const juce::ScopedLock sl (lock);
    retry.stopTimer();
    save();
}

bool UserSettings::reload()
{
    const juce::ScopedLock sl (lock);
    return reloadLocked();
}

bool UserSettings::reloadLocked()
{
    if (file == juce::File())
        return false;

    juce::MemoryBlock content;
    auto read = readBytes (file, maxFileBytes, content);

    // Unchanged since this holder last read or wrote it: nothing to merge.
    if (read.outcome == FileRead::Outcome::read && lastFileContent.has_value() && content == *lastFileContent)
        return true;

    if (read.outcome == FileRead::Outcome::read)
        read = parseSettings (content);

    // A file that could be read but never saved again would fail every save for as long as the
    // program runs (a few characters that the file's form must escape take several times their
    // size when written).
    if (read.outcome == FileRead::Outcome::read
        && settingsFileText (read.values, Layout::oneLine).getNumBytesAsUTF8() > (size_t) maxFileBytes)
    {
        read.outcome = FileRead::Outcome::unreadable;
        read.problem = "its settings would take more than " + sizeText (maxFileBytes) + " once saved";
    }

    lastFileContent.reset();

    if (read.outcome == FileRead::Outcome::unreadable)
    {
        if (const auto problem = folderProblem (file); problem.isNotEmpty())
        {
            // Once: every read and save meets the same folder. Saves say so too.
            const auto folder = file.getParentDirectory().getFullPathName();
            return failedOnce ("could not read the folder " + folder + ": " + problem, "Settings not read",
                               "Quarvex could not read the folder " + folder + " that holds its settings: " + problem
                                   + ".\n\nThe default settings are used, and settings are not saved.");
        }

        logSettingsProblem ("could not read " + file.getFullPathName() + ": " + read.problem);
        keepUnreadableFile (read.problem);
        return false;
    }

    if (read.outcome == FileRead::Outcome::read)
        lastFileContent = content;

    // The file's keys are set over the ones in memory and none is removed, so a key held only
    // here survives reading the file again; a key that this holder changed but could not save
    // yet keeps its new value (or stays removed).
    for (const auto& [key, value] : read.values)
        values.set (key, value);

    for (const auto& [key, value] : unsavedValues)
        values.set (key, value);

    for (const auto& key : unsavedRemovals)
        values.remove (key);

    return true;
}

bool UserSettings::keepUnreadableFile (const juce::String& problem)
{
    // The link stays, and the next save writes a new file through it.
    const auto original = keptOriginal (file);
    int error = 0;

    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const auto copy = keptCopyName (original, attempt);

        if (renameWithoutReplacing (original, copy))
        {
            logSettingsProblem ("kept " + original.getFullPathName() + " as " + copy.getFullPathName());
            unreadableFileInTheWay = false;
            addMessage ("Settings not read",
                        "Quarvex could not read its settings file " + file.getFullPathName() + ": " + problem
                            + ".\n\nThe file has been kept as " + copy.getFullPathName()
                            + ", and the default settings are used.");
            return true;
        }

        error = errno;

        if (error == ENOENT)
        {
            // Gone meanwhile: another process has moved it aside.
            unreadableFileInTheWay = false;
            return true;
        }

        if (error != EEXIST && error != ENOTEMPTY)
            break;
    }

    logSettingsProblem ("could not keep " + original.getFullPathName() + " aside: " + systemError (error));

    if (! unreadableFileInTheWay)
    {
        unreadableFileInTheWay = true;

        // This message covers the saves that fail until the file can be moved aside.
        lastSaveFailed = true;
        addMessage ("Settings not read",
                    "Quarvex could not read its settings file " + file.getFullPathName() + ": " + problem
                        + ".\n\nThe file could not be moved aside (" + systemError (error)
                        + "), so it is left as it is and settings are not saved. The default settings are used.");
    }

    return false;
}

juce::File UserSettings::copyCurrentFile (juce::String& error)
{
    if (! lastFileContent.has_value())
    {
        error = "it could not be read";
        return {};
    }

    const auto original = keptOriginal (file);

    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const auto copy = keptCopyName (original, attempt);
        const int fd = ::open (copy.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            error = systemError (errno);
            return {};
        }

        // On the disk before the file is written without the key: a crash in between must not
        // leave the key gone and its copy empty.
        int writeError = 0;

        if (files::writeAll (fd, static_cast<const char*> (lastFileContent->getData()), lastFileContent->getSize(), writeError)
            && ::fsync (fd) != 0)
            writeError = errno;

        const bool closed = ::close (fd) == 0;

        if (writeError != 0 || ! closed)
        {
            error = systemError (writeError != 0 ? writeError : errno);
            ::unlink (copy.getFullPathName().toRawUTF8());
            return {};
        }

        files::syncFolder (copy.getParentDirectory());
        return copy;
    }

    error = "every name for a copy is taken";
    return {};
}

void UserSettings::setValueAside (const juce::String& key, const juce::String& title, const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    // The file is only read here (a save replaces it whole, so it is never seen half written);
    // the save that follows takes the lock.
    reloadLocked();
    auto message = text;

    // A copy of the file, when the value came from it.
    if (lastFileContent.has_value() && unsavedValues.count (key) == 0 && values.find (key) != nullptr)
    {
        juce::String error;
        const auto copy = copyCurrentFile (error);

        if (copy != juce::File())
        {
            logSettingsProblem ("kept a copy of " + file.getFullPathName() + " as " + copy.getFullPathName());
            message << "\n\nThe settings file has been kept as " << copy.getFullPathName() << ".";
        }
        else
        {
            logSettingsProblem ("could not keep a copy of " + file.getFullPathName() + ": " + error);
            message << "\n\nA copy of the settings file could not be kept (" << error << ").";
        }
    }

    addMessage (title, message);

    unsavedValues.erase (key);

    if (values.find (key) != nullptr)
    {
        values.remove (key);
        unsavedRemovals.insert (key);
    }

    save();
}

bool UserSettings::saveLocked()
{
    if (unsavedValues.empty() && unsavedRemovals.empty())
        return true;

    if (file == juce::File())
        return saveFailed (unusableReason);

    if (unreadableFileInTheWay)
        return saveFailed ("the unreadable settings file could not be moved aside");

    const auto folder = file.getParentDirectory();

    if (folder.existsAsFile())
        return saveFailed ("a file is in the place of the folder " + folder.getFullPathName());

    if (const auto problem = folderProblem (file); problem.isNotEmpty())
        return saveFailed ("the folder " + folder.getFullPathName() + " cannot be read (" + problem + ")");

    if (const auto made = folder.createDirectory(); made.failed())
        return saveFailed ("the folder " + folder.getFullPathName() + " could not be made (" + made.getErrorMessage() + ")");

    auto text = settingsFileText (values.entries(), Layout::lines);

    if (text.getNumBytesAsUTF8() > (size_t) maxFileBytes)
        text = settingsFileText (values.entries(), Layout::oneLine);

    if (text.getNumBytesAsUTF8() > (size_t) maxFileBytes)
        return saveFailed ("the settings would be larger than " + sizeText (maxFileBytes));

    // Never a file that would be found unreadable at the next start. A value that cannot be
    // written so that it reads back (a path holding a control character) costs only itself: it
    // is left out and the rest is saved.
    if (state::parseDocument (text) == nullptr)
    {
        if (! leaveOutUnstorableValues())
            return saveFailed ("a value could not be stored so that Quarvex can read it back");

        text = settingsFileText (values.entries(), Layout::lines);

        if (text.getNumBytesAsUTF8() > (size_t) maxFileBytes)
            text = settingsFileText (values.entries(), Layout::oneLine);

        if (state::parseDocument (text) == nullptr)
            return saveFailed ("a value could not be stored so that Quarvex can read it back");
    }

    const auto written = files::replaceFileContent (file, text);

    if (written.failed())
        return saveFailed (written.getErrorMessage());

    if (lockProblem.isNotEmpty())
    {
        logSettingsProblem ("saved without the lock: " + lockProblem);

        // The user hears of it once, in the window.
        if (! toldOfUnlockedSaves)
        {
            toldOfUnlockedSaves = true;
            addMessage ("Settings saved without a lock",
                        "Quarvex saves its settings to " + file.getFullPathName() + " without locking them against other programs: "
                            + lockProblem + ".\n\nIf another Quarvex saves its settings at the same moment, one of the changes may be lost.");
        }
    }

    lastFileContent.emplace (text.toRawUTF8(), text.getNumBytesAsUTF8());
    unsavedValues.clear();
    unsavedRemovals.clear();
    lastSaveFailed = false;
    return true;
}

bool UserSettings::leaveOutUnstorableValues()
{
    juce::StringArray leftOut;

    for (const auto& entry : values.entries())
        if (state::parseDocument (settingsFileText ({ entry }, Layout::oneLine)) == nullptr)
            leftOut.add (entry.first);

    if (leftOut.isEmpty())
        return false;

    // What the file holds for such a key (a value stored before) stays.
    std::vector<std::pair<juce::String, juce::String>> inFile;

    if (lastFileContent.has_value())
        inFile = parseSettings (*lastFileContent).values;

    for (const auto& key : leftOut)
    {
        values.remove (key);
        unsavedValues.erase (key);

        for (const auto& [fileKey, fileValue] : inFile)
            if (fileKey == key)
                values.set (key, fileValue);
    }

    const auto names = "\"" + leftOut.joinIntoString ("\", \"") + "\"";
    logSettingsProblem ("left out of " + file.getFullPathName() + ", as it could not be read back: " + names);
    addMessage ("Setting not stored",
                "Quarvex could not store the setting " + names + " in its settings file " + file.getFullPathName()
                    + ": the value holds characters that the file cannot hold (such as a control character in a path), so Quarvex "
                      "could not read it back. It is left out, and the other settings are saved.");
    return true;
}

bool UserSettings::saveFailed (const juce::String& reason)
{
    const auto where = file == juce::File() ? juce::String() : " to " + file.getFullPathName();
    return failedOnce ("could not save settings" + where + ": " + reason, "Settings not saved",
                       "Quarvex could not save its settings" + where + ": " + reason
                           + ".\n\nChanges to favourites, the editor scale and the audio set-up last only until Quarvex closes.");
}

bool UserSettings::failedOnce (const juce::String& logText, const juce::String& title, const juce::String& text)
{
    logSettingsProblem (logText);

    // One message for a run of failures, not one for every change.
    if (! lastSaveFailed)
        addMessage (title, text);

    lastSaveFailed = true;
    return false;
}

void UserSettings::addMessage (const juce::String& title, const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    messages.push_back ({ title, text });
}

std::optional<UserSettings::MessageForUser> UserSettings::takeMessageForUser()
{
    const juce::ScopedLock sl (lock);

    if (messages.empty())
        return std::nullopt;

    auto message = messages.front();

    for (size_t i = 1; i < messages.size(); ++i)
        message.text << "\n\n" << messages[i].text;

    messages.clear();
    return message;
}

//==============================================================================
juce::String favouriteKey (const juce::String& presetXml)
{
    return "fav_" + presetXml;
}

bool isFavourite (const UserSettings* settings, const juce::String& presetXml)
{
    return settings != nullptr && settings->getBoolValue (favouriteKey (presetXml), false);
}

void setFavourite (UserSettings* settings, const juce::String& presetXml, bool favourite)
{
    if (settings != nullptr)
        settings->setValue (favouriteKey (presetXml), favourite);
}

} // namespace quarvex
