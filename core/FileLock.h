#pragma once

#include <juce_core/juce_core.h>

namespace quarvex::files
{
// An advisory lock (flock) on a lock file, held while the object lives. Processes (and objects
// within one process) that take the lock on the same lock file before they read, merge and
// rewrite a file do so one at a time. The lock file is made when missing, with its folder, and
// is never removed; the system drops the lock when its holder ends, however it ends, so no
// lock outlives a crash.
//
// The wait is bounded: a holder that keeps the lock longer (a process stopped in the middle of
// its save) leaves the object unlocked once maxWaitMs have passed (isHeldElsewhere), as does a
// lock file that cannot be made or is not a regular file; the caller decides what to do then.
// A lock file without write permission is still locked (a lock needs only to read it).
class ScopedFileLock
{
public:
    ScopedFileLock (const juce::File& lockFile, int maxWaitMs);
    ~ScopedFileLock();

    bool isLocked() const noexcept { return locked; }

    // Not locked only because another holder kept the lock for the whole wait: trying again
    // later may succeed. False when the lock file itself cannot be used.
    bool isHeldElsewhere() const noexcept { return heldElsewhere; }

    // Why the lock was not taken, in words for a log; empty when it was.
    const juce::String& getProblem() const noexcept { return problem; }

private:
    int fd = -1;
    bool locked = false;
    bool heldElsewhere = false;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};
} // namespace quarvex::files
