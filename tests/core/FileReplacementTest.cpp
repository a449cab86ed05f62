/*
 * Checks how replaceFileContent writes a file: through a temporary file beside the target, whose
 * name makeTemporaryFileFor builds and temporaryFileOwner reads back as a process id. A fixture
 * gives each test a fresh folder and helpers that list names, read permission bits, spot links and
 * yield the id of an ended process. The tests check that saves follow links, keep an old file's
 * permissions, refuse bad targets without touching them, leave no temporary file behind, and clear
 * leftovers only of dead processes. Listing the folder afterwards shows that no stray file was
 * left.
 */
#include "core/FileReplacement.h"
#include "support/TemporaryFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace files = quarvex::files;

namespace
{
// The folder is made fresh in SetUp and removed in TearDown, so each test sees only the files it
// made itself.
class FileReplacementTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = testfiles::makeTemporaryFolder ("quarvex-replace-test"); }
    void TearDown() override { folder.deleteRecursively(); }

    // Lists files and folders one level deep, without recursion. The case-sensitive sort lets a
    // whole listing be compared with one StringArray, so any leftover temporary file makes the
    // comparison fail.
    juce::StringArray namesInFolder (const juce::File& where) const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (where, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    static mode_t modeOf (const juce::File& file)
    {
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops
        // the file-type bits. stat follows links, and a failed call leaves the zeroed struct,
        // giving 0.
        return info.st_mode & 07777;
    }

    static bool isLink (const juce::File& file)
    {
        struct stat info {};
        // lstat looks at the link itself, not its target, so this tells whether a save kept a link
        // as a link.
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
    }

    // The id of a process that has run and is gone.
    static int endedProcessId()
    {
        // The child exits at once and waitpid reaps it, so the returned id names a process that
        // has already ended.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit (0);
        ::waitpid (child, nullptr, 0);
        return (int) child;
    }

    juce::File folder;
};
} // namespace

TEST_F (FileReplacementTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions)
{
    // A new file is made as other programs make one: readable by all, writable by its owner,
    // under the usual umask.
    const auto previousMask = ::umask (022);
    const auto file = folder.getChildFile ("My Bass.xml");
    // With umask 022, a new file is expected to be created as 0644.
    ASSERT_TRUE (files::replaceFileContent (file, juce::String ("first")).wasOk());
    EXPECT_EQ (file.loadFileAsString(), "first");
    EXPECT_EQ (modeOf (file), (mode_t) 0644);

    // An old one keeps its own, also those that the umask would take away from a new file.

    for (const mode_t mode : { (mode_t) 0600, (mode_t) 0664 })
    {
        ::chmod (file.getFullPathName().toRawUTF8(), mode);
        // 0664 has the group-write bit, which umask 022 would clear on a new file. Keeping it
        // proves the old mode was carried over, not worked out again.
        ASSERT_TRUE (files::replaceFileContent (file, juce::String (juce::CharPointer_UTF8 ("second \xc3\xa9"))).wasOk());
        EXPECT_EQ (file.loadFileAsString(), juce::String (juce::CharPointer_UTF8 ("second \xc3\xa9")));
        EXPECT_EQ (modeOf (file), mode);
    }

    ::umask (previousMask);
    // Only the target is left, so the temporary file was renamed or removed.
    EXPECT_EQ (namesInFolder (folder), juce::StringArray ("My Bass.xml"));
}

TEST_F (FileReplacementTest, WritesThroughLinksAndKeepsThemLinks)
{
    // A relative link to a link in another folder that points, absolutely, at the real file.
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto real = elsewhere.getChildFile ("real.xml");
    ASSERT_TRUE (real.replaceWithText ("old"));
    const auto middle = elsewhere.getChildFile ("middle.xml");
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), middle.getFullPathName().toRawUTF8()), 0);
    const auto link = folder.getChildFile ("preset.xml");
    ASSERT_EQ (::symlink ("elsewhere/middle.xml", link.getFullPathName().toRawUTF8()), 0);

    // Both links are followed: preset.xml leads to middle.xml, which leads to real.xml.
    EXPECT_EQ (files::resolveLinks (link), real);
    ASSERT_TRUE (files::replaceFileContent (link, juce::String ("new")).wasOk());

    EXPECT_TRUE (isLink (link));
    EXPECT_TRUE (isLink (middle));
    EXPECT_EQ (real.loadFileAsString(), "new");
    EXPECT_EQ (link.loadFileAsString(), "new");
    EXPECT_EQ (namesInFolder (elsewhere), juce::StringArray ("middle.xml", "real.xml"));

    // ".." in a link goes up from where the link's folder really is, as the system reads it,
    // not from the name of a linked folder it was reached through.
    const auto real2 = folder.getChildFile ("real2");
    ASSERT_TRUE (real2.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (real2.getChildFile ("x.xml").replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile ("x.xml").replaceWithText ("decoy"));
    // linkdir points to real2/sub. p.xml in that folder points to ../x.xml, which resolves from
    // real2/sub to real2/x.xml. Reading the path as text, linkdir/../x.xml, would instead reach
    // the decoy in the test folder.
    ASSERT_EQ (::symlink ("real2/sub", folder.getChildFile ("linkdir").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("../x.xml", real2.getChildFile ("sub/p.xml").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (files::replaceFileContent (folder.getChildFile ("linkdir/p.xml"), juce::String ("through")).wasOk());
    EXPECT_EQ (real2.getChildFile ("x.xml").loadFileAsString(), "through");
    EXPECT_EQ (folder.getChildFile ("x.xml").loadFileAsString(), "decoy");

    // A link to a file not made yet makes it.
    const auto dangling = folder.getChildFile ("dangling.xml");
    ASSERT_EQ (::symlink ("elsewhere/later.xml", dangling.getFullPathName().toRawUTF8()), 0);
    // The dangling link is resolved to elsewhere/later.xml, which is created there while the link
    // stays a link.
    ASSERT_TRUE (files::replaceFileContent (dangling, juce::String ("made")).wasOk());
    EXPECT_TRUE (isLink (dangling));
    EXPECT_EQ (elsewhere.getChildFile ("later.xml").loadFileAsString(), "made");
}

TEST_F (FileReplacementTest, RefusesWhatItMustNotReplaceAndLeavesItAsItWas)
{
    // Six targets, each expected to fail: a read-only file, a folder, a link to itself, a file
    // whose parent folder is missing, and an existing file and a new file in a folder without
    // write permission.
    const auto readOnly = folder.getChildFile ("locked.xml");
    ASSERT_TRUE (readOnly.replaceWithText ("keep me"));
    ::chmod (readOnly.getFullPathName().toRawUTF8(), 0444);

    const auto inTheWay = folder.getChildFile ("folder.xml");
    ASSERT_TRUE (inTheWay.createDirectory());

    const auto loop = folder.getChildFile ("loop.xml");
    ASSERT_EQ (::symlink ("loop.xml", loop.getFullPathName().toRawUTF8()), 0);

    const auto noFolder = folder.getChildFile ("missing/preset.xml");

    const auto lockedFolder = folder.getChildFile ("locked");
    ASSERT_TRUE (lockedFolder.createDirectory());
    const auto inLockedFolder = lockedFolder.getChildFile ("preset.xml");
    ASSERT_TRUE (inLockedFolder.replaceWithText ("keep me too"));
    ::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0555);
    const auto newInLockedFolder = lockedFolder.getChildFile ("new.xml");

    for (const auto& target : { readOnly, inTheWay, loop, noFolder, inLockedFolder, newInLockedFolder })
    {
        SCOPED_TRACE (target.getFileName().toStdString());
        const auto result = files::replaceFileContent (target, juce::String ("new"));
        EXPECT_TRUE (result.failed());
        // Each failure must carry an error message, not just a failed result.
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    EXPECT_EQ (readOnly.loadFileAsString(), "keep me");
    EXPECT_TRUE (inTheWay.isDirectory());
    // Nothing was created or replaced, and no temporary file was left beside any target.
    EXPECT_EQ (namesInFolder (folder), juce::StringArray ("folder.xml", "locked", "locked.xml", "loop.xml"));
    EXPECT_EQ (namesInFolder (lockedFolder), juce::StringArray ("preset.xml"));
    // After these checks, the locked folder is made writable again so TearDown can delete it.
    EXPECT_EQ (inLockedFolder.loadFileAsString(), "keep me too");
    ::chmod (lockedFolder.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (FileReplacementTest, AFailedWriteKeepsTheOldContentAndLeavesNoTemporaryFile)
{
    const auto file = folder.getChildFile ("Quarvex.settings");
    ASSERT_TRUE (file.replaceWithText ("the user's settings"));

    {
        const testfiles::ScopedNoFileWrites diskFull;
        // While diskFull is in scope, the save is expected to fail. The checks below then show
        // that the old content and the folder listing are as they were before the save.
        EXPECT_TRUE (files::replaceFileContent (file, juce::String ("replacement")).failed());
    }

    EXPECT_EQ (file.loadFileAsString(), "the user's settings");
    EXPECT_EQ (namesInFolder (folder), juce::StringArray ("Quarvex.settings"));
}

TEST_F (FileReplacementTest, TemporaryFileNames)
{
    // The temporary file is made in the target's own folder and carries this process's id.
    const auto made = files::makeTemporaryFileFor (folder.getChildFile ("My Bass.xml"));
    EXPECT_EQ (made.getParentDirectory(), folder);
    EXPECT_EQ (files::temporaryFileOwner (made.getFileName()), (int) ::getpid());

    // A recognised name starts with a dot, then has the target name, the marker, a decimal id, a
    // dash and exactly eight lowercase hex digits; any other name gives -1. The third case shows
    // that the last marker counts, even when the target name itself contains one.
    const struct
    {
        const char* name;
        int owner;
    } cases[] {
        { ".My Bass.xml.quarvex-tmp-1234-0123abcd", 1234 },
        { ".Quarvex.settings.quarvex-tmp-99-ffffffff", 99 },
        { ".a.quarvex-tmp-x.quarvex-tmp-7-00000000", 7 },
        { "My Bass.xml.quarvex-tmp-1234-0123abcd", -1 },    // not hidden
        { ".My Bass.xml.quarvex-tmp-1234-0123abc", -1 },    // seven digits
        { ".My Bass.xml.quarvex-tmp-1234-0123abcde", -1 },  // nine digits
        { ".My Bass.xml.quarvex-tmp-12a4-0123abcd", -1 },
        { ".My Bass.xml.quarvex-tmp--0123abcd", -1 },
        { ".My Bass.xml.quarvex-tmp-1234-0123ABCD", -1 },
        { ".quarvex-tmp-1234-0123abcd", -1 },               // no target name
        { ".My Bass_temp1a2b3c4d.xml", -1 },
        { "notes.xml", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (files::temporaryFileOwner (c.name), c.owner) << c.name;
}

TEST_F (FileReplacementTest, ASaveRemovesTheLeftoversOfKilledSavesAndNothingElse)
{
    // Three ids: one of an ended process, the parent of the test (still running) and this process
    // itself.
    const auto ended = juce::String (endedProcessId());
    const auto running = juce::String ((int) ::getppid());
    const auto ours = juce::String ((int) ::getpid());

    const juce::StringArray kept { "notes.xml",
                                   ".hidden.xml",
                                   ".My Bass.xml_temp1a2b3c4d.xml",
                                   ".Other.xml.quarvex-tmp-" + running + "-0000abcd" };
    // The leftovers of the ended process and of this process are both expected to be removed. The
    // temporary of the running parent in kept must stay.
    const juce::StringArray leftovers { ".Other.xml.quarvex-tmp-" + ended + "-0123abcd",
                                        ".Quarvex.settings.quarvex-tmp-" + ours + "-89abcdef" };

    for (const auto& name : kept)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("x"));
    for (const auto& name : leftovers)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (juce::String::repeatedString ("x", 4000)));

    // Of the pattern, but a folder and a link: never removed.
    const auto patternFolder = ".Folder.quarvex-tmp-" + ended + "-00000001";
    // This folder and the link at 267 match the pattern with the ended id, but only plain files
    // are cleared.
    ASSERT_TRUE (folder.getChildFile (patternFolder).createDirectory());
    const auto patternLink = ".Link.quarvex-tmp-" + ended + "-00000002";
    ASSERT_EQ (::symlink ("notes.xml", folder.getChildFile (patternLink).getFullPathName().toRawUTF8()), 0);

    // The save of My Bass.xml is what triggers the clean-up of the folder.
    ASSERT_TRUE (files::replaceFileContent (folder.getChildFile ("My Bass.xml"), juce::String ("saved")).wasOk());

    // What should remain: the kept names, the new file, and the pattern-named folder and link.
    auto expected = kept;
    expected.addArray ({ "My Bass.xml", patternFolder, patternLink });
    expected.sort (false);
    EXPECT_EQ (namesInFolder (folder), expected);
}

// A target name up to the longest the file system takes is written: the temporary name beside
// it is cut to fit, never inside a character, and is still recognised as this process's.
TEST_F (FileReplacementTest, TargetsWithTheLongestNamesAreWritten)
{
    const auto twoByte = juce::String (juce::CharPointer_UTF8 ("\xc3\xa9"));

    // Name lengths of 226 and 255 bytes, plus one built from multi-byte characters, so the cut
    // must fall between whole characters.
    for (const auto& name : { juce::String::repeatedString ("a", 226), juce::String::repeatedString ("b", 255),
                              "c" + juce::String::repeatedString (twoByte, 127) })
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        const auto file = folder.getChildFile (name);

        const auto temporary = files::makeTemporaryFileFor (file).getFileName();
        // 255 bytes is the limit checked for a file name.
        EXPECT_LE (temporary.getNumBytesAsUTF8(), 255u);
        EXPECT_EQ (files::temporaryFileOwner (temporary), (int) ::getpid());
        // Skips the leading dot and stops at the last marker, leaving the part of the target name
        // that was kept.
        const auto kept = temporary.substring (1, temporary.lastIndexOf (files::temporaryMarker));
        EXPECT_GT (kept.getNumBytesAsUTF8(), 200u);
        // Names built from one repeated character make a prefix check enough to prove the cut fell
        // on a character boundary.
        EXPECT_TRUE (name.startsWith (kept));   // whole characters only

        const auto result = files::replaceFileContent (file, juce::String ("content"));
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (file.loadFileAsString(), "content");
        EXPECT_EQ (namesInFolder (folder), juce::StringArray (name));
        // Each file is deleted so the next name's listing holds only that name.
        file.deleteFile();
    }
}
