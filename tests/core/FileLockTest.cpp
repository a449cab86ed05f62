#include "core/FileLock.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>
#include <memory>

using quarvex::files::ScopedFileLock;

// Two holders of one lock file exclude each other (here in one process; the settings tests
// have two programs). The wait is bounded: a holder that keeps the lock longer leaves the other
// unlocked once its time is up, with the reason; given up, the lock is free at once. The lock
// file is made with its folder.
TEST (ScopedFileLock, HoldersTakeTurnsAndAWaitEndsInTime)
{
    const auto folder = testfiles::makeTemporaryFolder ("quarvex-lock-test");
    const auto lockFile = folder.getChildFile ("new folder/.x.lock");

    auto first = std::make_unique<ScopedFileLock> (lockFile, 0);
    EXPECT_TRUE (first->isLocked());
    EXPECT_TRUE (first->getProblem().isEmpty());
    EXPECT_TRUE (lockFile.existsAsFile());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    {
        const ScopedFileLock second (lockFile, 50);
        EXPECT_FALSE (second.isLocked());
        EXPECT_TRUE (second.isHeldElsewhere());
        EXPECT_TRUE (second.getProblem().contains ("held the lock file " + lockFile.getFullPathName() + " for longer than 50 ms"))
            << second.getProblem();
    }
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 50.0);

    first = nullptr;
    EXPECT_TRUE (ScopedFileLock (lockFile, 0).isLocked());
    EXPECT_TRUE (lockFile.existsAsFile());

    // A lock file that cannot be used is no holder to wait for.
    ASSERT_TRUE (lockFile.deleteFile() && lockFile.createDirectory());
    const ScopedFileLock onAFolder (lockFile, 50);
    EXPECT_FALSE (onAFolder.isLocked());
    EXPECT_FALSE (onAFolder.isHeldElsewhere());
    folder.deleteRecursively();
}
