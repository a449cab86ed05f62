/*
 * Classifies the path with stat, opens only regular files without blocking, checks the open
 * descriptor again, then reads into a buffer that grows in steps but never beyond maxBytes + 1
 * bytes. reasonNotRead maps each outcome to a sentence for the user.
 */
#include "core/FileReading.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvex::files
{
namespace
{
// Closes the descriptor on every return path of readRegularFile.
struct ScopedFileDescriptor
{
    explicit ScopedFileDescriptor (int fdToOwn) : fd (fdToOwn) {}
    ~ScopedFileDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }

    const int fd;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileDescriptor)
};
} // namespace

FileContent readRegularFile (const juce::File& file, size_t maxBytes)
{
    FileContent result;
    // Every return goes through this: it records the outcome and any system message, then moves
    // the result out.
    const auto outcome = [&result] (FileContent::Outcome o, int error = 0)
    {
        result.outcome = o;

        if (error != 0)
            result.error = juce::String (std::strerror (error));

        return std::move (result);
    };

    const auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        // ENOTDIR means that a component of the path is a file, which the caller sees as missing.
        if (errno == ENOENT || errno == ENOTDIR)
            return outcome (FileContent::Outcome::missing);

        return outcome (FileContent::Outcome::failed, errno);
    }

    if (S_ISDIR (info.st_mode))
        return outcome (FileContent::Outcome::folder);

    if (! S_ISREG (info.st_mode))
        return outcome (FileContent::Outcome::notRegularFile);

    const ScopedFileDescriptor opened (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (opened.fd < 0)
        return outcome (FileContent::Outcome::failed, errno);

    // fstat on the open descriptor catches a file swapped for something else between stat and
    // open.
    if (::fstat (opened.fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return outcome (FileContent::Outcome::notRegularFile);

    if ((std::uintmax_t) info.st_size > (std::uintmax_t) maxBytes)
        return outcome (FileContent::Outcome::tooLarge);

    // Room for the size measured and one byte more: a file that grew since shows in that byte,
    // and is then read on, up to one byte past the limit.
    auto& data = result.bytes;
    data.setSize ((size_t) info.st_size + 1);
    size_t total = 0;

    for (;;)
    {
        if (total == data.getSize())
        {
            if (total > maxBytes)
                break;

            // Example with maxBytes 1000 and a measured size of 100: the 101-byte buffer grows to
            // 202, 404, 808 and then 1001; once those 1001 bytes are filled, the loop ends.
            data.setSize (juce::jmin (maxBytes + 1, total * 2));
        }

        const auto count = ::read (opened.fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
        {
            const int error = errno;
            // Partial bytes are dropped, so a failed result carries none.
            data.reset();
            return outcome (FileContent::Outcome::failed, error);
        }

        if (count == 0)
            break;

        total += (size_t) count;
    }

    // Only a file that grew after fstat can get here, since its measured size was within maxBytes.
    if (total > maxBytes)
    {
        data.reset();
        return outcome (FileContent::Outcome::tooLarge);
    }

    // Drops the spare byte: for example, 101 bytes allocated and 100 read leaves 100.
    data.setSize (total);
    return outcome (FileContent::Outcome::read);
}
juce::String reasonNotRead (const FileContent& content, const juce::String& largestWhat)
{
    using Outcome = FileContent::Outcome;

    switch (content.outcome)
    {
        case Outcome::read:           return {};
        case Outcome::missing:        return "the file does not exist";
        case Outcome::folder:
        case Outcome::notRegularFile: return "it is not a regular file";
        case Outcome::tooLarge:       return "it is larger than " + largestWhat;
        case Outcome::failed:         return content.error;
    }

    // Falls back to the error text for a value outside the listed outcomes.
    return content.error;
}
} // namespace quarvex::files
