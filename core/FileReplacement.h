#pragma once

#include <juce_core/juce_core.h>

// Writing the user's files (settings, presets) so that they survive anything: the new content
// goes into a temporary file beside the file it replaces, is flushed to the disk and checked,
// and only then is renamed over the old file, so a full disk, a failed write or a killed
// process leaves the old content whole. A link is written through: the file it points at is
// replaced and the link stays a link. A file without write permission is never replaced.
//
// Every temporary file is named "." + the target's name + ".quarvex-tmp-" + the writing
// process's id + "-" + eight hex digits, so that leftovers of a killed save can be recognised
// and removed (only those) by the next save into the same folder. The target's name is cut as
// far as needed for the whole name to stay within NAME_MAX bytes.
namespace quarvex::files
{
// The marker every temporary file name carries.
inline constexpr const char* temporaryMarker = ".quarvex-tmp-";

// Writes all the bytes to an open file, retrying short writes and interruptions; false, with
// the system's error number in `error`, when a write fails.
bool writeAll (int fd, const char* data, size_t numBytes, int& error);

// The temporary file for a write to `target` by this process.
juce::File makeTemporaryFileFor (const juce::File& target);

// The id of the process that made a temporary file of the pattern above, or -1 when the name
// is not of that pattern.
int temporaryFileOwner (const juce::String& fileName);

// Removes, in the folder only (no sub-folders), every regular file of the temporary pattern
// whose process no longer runs, or that this process made and is no longer writing. Links and
// folders are never removed. Returns how many were removed.
int removeLeftoverTemporaries (const juce::File& folder);

// Flushes the folder's list of files to the disk (a file made or renamed in it stays so after a
// crash); failures are ignored.
void syncFolder (const juce::File& folder);

// The file that a chain of links ends at (the file itself when it is not a link); relative
// links are taken from the folder of the link. An empty File for a loop or a chain longer than
// the system would follow.
juce::File resolveLinks (const juce::File& file);

// True when the file or folder exists and nobody may write it (no write permission bit set),
// or this process may not write it.
bool isReadOnly (const juce::File& file);

// Replaces the content of the file (or of the file its links end at) with the bytes, as
// described above, after removing the folder's leftovers. Creates the file when it does not
// exist, in a folder that must exist. On failure the old file is unchanged, no temporary file
// is left, and the result says what went wrong, for the user.
juce::Result replaceFileContent (const juce::File& target, const void* data, size_t numBytes);
juce::Result replaceFileContent (const juce::File& target, const juce::String& text);   // as UTF-8
} // namespace quarvex::files
