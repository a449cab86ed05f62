#include "core/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quarvex::files
{
namespace
{
int openLockFile (const juce::File& lockFile)
{
    // Never through a link, and never blocking on something that is not a file.
    const auto path = lockFile.getFullPathName().toRawUTF8();
    const int fd = ::open (path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);

    // One that may only be read (made by another user, or by hand) still takes a lock.
    if (fd < 0 && errno == EACCES)
        return ::open (path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);

    return fd;
}
} // namespace

ScopedFileLock::ScopedFileLock (const juce::File& lockFile, int maxWaitMs)
{
    fd = openLockFile (lockFile);

    if (fd < 0 && errno == ENOENT && lockFile.getParentDirectory().createDirectory().wasOk())
        fd = openLockFile (lockFile);

    if (fd < 0)
    {
        problem = "the lock file " + lockFile.getFullPathName() + " could not be opened (" + juce::String (std::strerror (errno)) + ")";
        return;
    }

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        problem = "the lock file " + lockFile.getFullPathName() + " is not a regular file";
        return;
    }

    // Short naps at first: a holder keeps the lock for one save, a few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (maxWaitMs);
    auto nap = std::chrono::microseconds (200);

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            return;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            problem = "the lock file " + lockFile.getFullPathName() + " could not be locked (" + juce::String (std::strerror (errno)) + ")";
            return;
        }

        if (std::chrono::steady_clock::now() >= deadline)
        {
            heldElsewhere = true;
            problem = "another process held the lock file " + lockFile.getFullPathName() + " for longer than "
                    + juce::String (maxWaitMs) + " ms";
            return;
        }

        std::this_thread::sleep_for (nap);
        nap = std::min (nap * 2, std::chrono::microseconds (2000));
    }
}

ScopedFileLock::~ScopedFileLock()
{
    // Closing the file drops the lock.
    if (fd >= 0)
        ::close (fd);
}
} // namespace quarvex::files
