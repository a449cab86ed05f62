/*
 * Replaces a file's content through a fresh temporary beside it: replaceFileContent resolves links
 * and refuses folders, special files, and read-only files, folders or file systems. It then clears
 * stale temporaries, writes, fsyncs and size-checks the temporary, renames it over the target and
 * syncs the folder. A mutex-guarded set names the temporaries being written now, which cleanup
 * skips; other processes' files go only once their embedded pid stops running.
 */
#include "core/FileReplacement.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quarvex::files
{
namespace
{
// Temporary files this process is writing now; a save in another thread never takes them for
// leftovers.
std::mutex& inProgressLock()
{
    // Function-local statics are built on first use, so any thread that saves finds them ready.
    static std::mutex lock;
    return lock;
}

std::set<std::string>& inProgress()
{
    static std::set<std::string> files;
    return files;
}

struct InProgress
{
    explicit InProgress (std::string pathToMark) : path (std::move (pathToMark))
    {
        const std::lock_guard<std::mutex> guard (inProgressLock());
        inProgress().insert (path);
    }

    ~InProgress()
    {
        const std::lock_guard<std::mutex> guard (inProgressLock());
        inProgress().erase (path);
    }

    std::string path;
};

juce::String systemError (int error)
{
    return juce::String (std::strerror (error));
}

bool processRuns (int pid)
{
    // Signal 0 only probes; any error other than ESRCH, such as EPERM for another user's process,
    // counts as running, so that process's files are kept.
    return ::kill ((pid_t) pid, 0) == 0 || errno != ESRCH;
}
} // namespace

void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

bool writeAll (int fd, const char* data, size_t numBytes, int& error)
{
    while (numBytes > 0)
    {
        const auto written = ::write (fd, data, numBytes);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            error = errno;
            return false;
        }

        data += written;
        numBytes -= (size_t) written;
    }

    return true;
}

juce::File makeTemporaryFileFor (const juce::File& target)
{
    // Eight lowercase hex digits, zero-padded, which is exactly what temporaryFileOwner expects
    // after the dash.
    const auto random = juce::String::toHexString ((juce::uint32) juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8);
    const auto suffix = temporaryMarker + juce::String ((int) ::getpid()) + "-" + random;

    // The target's name cut (never inside a character) so that the whole name stays within
    // what the file system takes.
    const auto room = (size_t) NAME_MAX - 1 - suffix.getNumBytesAsUTF8();
    const auto name = target.getFileName();
    auto end = name.getCharPointer();
    size_t bytes = 0;

    while (! end.isEmpty())
    {
        auto next = end;
        const auto c = next.getAndAdvance();
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (c);

        // When 227 bytes are already taken, a 3-byte character (which would make 230) is dropped
        // whole instead of split.
        if (bytes > room)
            break;

        end = next;
    }

    // A sibling keeps the temporary in the target's folder, so the rename stays within one file
    // system.
    return target.getSiblingFile ("." + juce::String (name.getCharPointer(), end) + suffix);
}

int temporaryFileOwner (const juce::String& fileName)
{
    if (! fileName.startsWithChar ('.'))
        return -1;

    const int marker = fileName.lastIndexOf (temporaryMarker);

    if (marker <= 1)
        return -1;

    const auto rest = fileName.substring (marker + (int) std::strlen (temporaryMarker));
    const int dash = rest.indexOfChar ('-');

    if (dash <= 0 || rest.length() - dash - 1 != 8)
        return -1;

    const auto pid = rest.substring (0, dash);
    const auto hex = rest.substring (dash + 1);

    // At most nine digits keeps the pid within an int; ".x.quarvex-tmp-1234-00ab12cd" yields 1234.
    if (! pid.containsOnly ("0123456789") || pid.length() > 9 || ! hex.containsOnly ("0123456789abcdef"))
        return -1;

    return pid.getIntValue();
}

int removeLeftoverTemporaries (const juce::File& folder)
{
    int removed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const int owner = temporaryFileOwner (file.getFileName());

        // -1 marks a foreign name; pid 0 is skipped too, since kill would then probe the whole
        // process group.
        if (owner <= 0)
            continue;

        struct stat info {};

        // lstat, so a link matching the pattern is never followed or removed.
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            continue;

        // This process's own files survive only while they are marked in progress.
        if (owner == (int) ::getpid())
        {
            const std::lock_guard<std::mutex> guard (inProgressLock());

            if (inProgress().count (file.getFullPathName().toStdString()) != 0)
                continue;
        }
        else if (processRuns (owner))
        {
            continue;
        }

        if (::unlink (file.getFullPathName().toRawUTF8()) == 0)
            ++removed;
    }

    return removed;
}

juce::File resolveLinks (const juce::File& file)
{
    namespace fs = std::filesystem;
    fs::path current (file.getFullPathName().toStdString());

    // Follows one link per pass; after 40 passes without reaching a non-link, the result is an
    // empty File.
    for (int hops = 0; hops < 40; ++hops)
    {
        std::error_code error;

        if (! fs::is_symlink (fs::symlink_status (current, error)) || error)
            return juce::File (juce::String (current.string()));

        const auto linkText = fs::read_symlink (current, error);

        if (error)
            return {};

        // The folders on the way are resolved as the system resolves them, not as text: ".."
        // after a linked folder leads to that folder's real parent.
        const auto next = linkText.is_absolute() ? linkText : current.parent_path() / linkText;
        // Only the link's folder is canonicalised; the last name stays literal so the next pass
        // can test whether it is itself a link.
        const auto folder = fs::weakly_canonical (next.parent_path(), error);

        if (error)
            return {};

        const auto name = next.filename();
        // An empty, "." or ".." last name has no literal entry to test, so the whole path is
        // canonicalised.
        current = (name.empty() || name == "." || name == "..") ? fs::weakly_canonical (next, error) : folder / name;

        if (error)
            return {};
    }

    return {};
}

bool isReadOnly (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // The mode bits are tested first because access succeeds for the administrator even when no
    // write bit is set.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (file.getFullPathName().toRawUTF8(), W_OK) != 0;
}

juce::Result replaceFileContent (const juce::File& target, const void* data, size_t numBytes)
{
    const auto file = resolveLinks (target);

    if (file == juce::File())
        return juce::Result::fail ("its links go round in a loop");

    struct stat existing {};
    const bool exists = ::stat (file.getFullPathName().toRawUTF8(), &existing) == 0;

    if (exists && S_ISDIR (existing.st_mode))
        return juce::Result::fail ("a folder of that name is in the way");

    if (exists && ! S_ISREG (existing.st_mode))
        return juce::Result::fail ("it is not a regular file");

    const auto folder = file.getParentDirectory();

    // The whole file system may refuse writes; that is the folder's doing, not the file's.
    struct statvfs fileSystem {};

    if (::statvfs (folder.getFullPathName().toRawUTF8(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0)
        return juce::Result::fail ("the folder " + folder.getFullPathName() + " cannot be written (it is on a read-only file system)");

    if (exists && isReadOnly (file))
        return juce::Result::fail ("the file is read-only");

    if (! folder.isDirectory())
        return juce::Result::fail ("the folder " + folder.getFullPathName() + " does not exist");

    // Also when this process could write there anyway (run by the administrator).
    if (isReadOnly (folder))
        return juce::Result::fail ("the folder " + folder.getFullPathName() + " is read-only");

    removeLeftoverTemporaries (folder);

    const auto temporary = makeTemporaryFileFor (file);
    // Marked before the file is created, so a concurrent save into the same folder cannot remove
    // it.
    const InProgress marked (temporary.getFullPathName().toStdString());
    const auto temporaryPath = temporary.getFullPathName();

    // Keeps all permission, setuid, setgid and sticky bits of the replaced file; a new file asks
    // for 0644.
    const mode_t mode = exists ? (existing.st_mode & 07777) : 0644;
    // O_EXCL and O_NOFOLLOW make the open fail rather than reuse or follow any existing entry of
    // that name.
    const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);

    if (fd < 0)
        return juce::Result::fail (systemError (errno));

    int error = 0;
    bool written = writeAll (fd, static_cast<const char*> (data), numBytes, error);

    if (written && exists)
        ::fchmod (fd, mode);   // the creation mode went through the umask

    if (written && ::fsync (fd) != 0)
    {
        error = errno;
        written = false;
    }

    struct stat result {};

    // A size other than numBytes is reported as EIO, so the message stays a system one.
    if (written && (::fstat (fd, &result) != 0 || (size_t) result.st_size != numBytes))
    {
        error = EIO;
        written = false;
    }

    // close runs even after an earlier failure, but its error counts only when nothing failed
    // before, which keeps the first error.
    if (::close (fd) != 0 && written)
    {
        error = errno;
        written = false;
    }

    // rename swaps the entry in one step, so a reader sees either the old content or the whole new
    // content.
    if (written && ::rename (temporaryPath.toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
    {
        error = errno;
        written = false;
    }

    if (! written)
    {
        ::unlink (temporaryPath.toRawUTF8());
        return juce::Result::fail (systemError (error));
    }

    // Runs after the rename so that the new folder entry reaches the disk.
    syncFolder (folder);
    return juce::Result::ok();
}

juce::Result replaceFileContent (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating null, so one byte fewer is written.
    return replaceFileContent (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}
} // namespace quarvex::files
