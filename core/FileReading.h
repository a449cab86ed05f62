#pragma once

#include <juce_core/juce_core.h>

// Reading the user's files (settings, presets, preview pictures) as outside input: only a
// regular file of a bounded size is read. Anything else (a FIFO, a device, a folder) is
// refused without being opened for reading, so it can neither hang nor flood the program.
namespace quarvex::files
{
struct FileContent
{
    enum class Outcome
    {
        read,
        missing,          // no file, a link that leads nowhere, or a file where a folder should be
        folder,
        notRegularFile,   // a FIFO, a device, a socket
        tooLarge,
        failed            // the system refused (see error)
    };

    Outcome outcome = Outcome::missing;
    juce::MemoryBlock bytes;   // the whole file, when read
    juce::String error;        // the system's words, when failed
};

// The bytes of the file (links followed) when it is a regular file of at most maxBytes. It is
// opened without blocking and checked again once open, since it may have been replaced in
// between, and never more than maxBytes + 1 bytes are read, also from a file that grows.
FileContent readRegularFile (const juce::File& file, size_t maxBytes);

// Why a file was not read, in words for the user: "the file does not exist", "it is not a
// regular file", "it is larger than " + largestWhat (for example "a preset can be (1 MiB)"), or
// the system's words. Empty when it was read.
juce::String reasonNotRead (const FileContent& content, const juce::String& largestWhat);
} // namespace quarvex::files
