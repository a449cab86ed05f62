#include "ui/views/PreviewImageCache.h"

#include <cstring>
#include <filesystem>

namespace quarvex::ui::views
{
namespace
{
constexpr const char* previewsFolder = "presets/previews";
constexpr int workingDirectoryLevels = 6;
constexpr int moduleLevels = 8;

// The candidate, when it exists, is not a directory and, with every link resolved, lies
// below the previews folder it was joined to.
juce::File checkedCandidate (const juce::File& base, const juce::String& src)
{
    const auto folder = base.getChildFile (previewsFolder);
    const auto candidate = folder.getChildFile (src);

    if (! candidate.exists() || candidate.isDirectory())
        return {};

    std::error_code error;
    const auto realFolder = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    if (error)
        return {};

    const auto realCandidate = std::filesystem::canonical (candidate.getFullPathName().toStdString(), error);
    if (error)
        return {};

    const auto folderText = juce::String (realFolder.string()) + "/";
    if (! juce::String (realCandidate.string()).startsWith (folderText))
        return {};

    return candidate;
}

juce::uint32 readBigEndian32 (const juce::uint8* bytes)
{
    return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | (juce::uint32) bytes[3];
}

// The PNG signature, then the IHDR chunk first, with a width and height of 1 .. 2048.
bool hasAcceptablePngHeader (const juce::MemoryBlock& data)
{
    static const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };

    if (data.getSize() < 24)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    if (std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return false;

    if (readBigEndian32 (bytes + 8) != 13 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return false;

    const auto width = readBigEndian32 (bytes + 16);
    const auto height = readBigEndian32 (bytes + 20);
    return width >= 1 && height >= 1 && width <= (juce::uint32) maxPreviewSide && height <= (juce::uint32) maxPreviewSide;
}
} // namespace

bool isSafePreviewName (const juce::String& src)
{
    if (src.isEmpty() || src.startsWithChar ('~') || src.containsChar ('\\') || src.containsChar ((juce::juce_wchar) 0)
        || juce::File::isAbsolutePath (src))
        return false;

    for (const auto& part : juce::StringArray::fromTokens (src, "/", {}))
        if (part == ".." || part.startsWithChar ('~'))
            return false;

    return true;
}

juce::File findPreviewImageFile (const juce::String& src, const juce::File& workingDirectory, const juce::File& moduleFile)
{
    if (! isSafePreviewName (src))
        return {};

    auto dir = workingDirectory;

    for (int i = 0; i < workingDirectoryLevels; ++i)
    {
        if (dir.getFullPathName().isEmpty() || ! dir.exists())
            break;

        if (auto found = checkedCandidate (dir, src); found != juce::File())
            return found;

        dir = dir.getParentDirectory();
    }

    // The module file itself is tried as a folder first, then its folder and the ones above.
    auto p = moduleFile;

    for (int i = 0; i < moduleLevels; ++i)
    {
        if (p.getFullPathName().isEmpty() || ! p.exists())
            break;

        if (auto found = checkedCandidate (p, src); found != juce::File())
            return found;

        p = p.getParentDirectory();
    }

    return {};
}

juce::File findPreviewImageFile (const juce::String& src)
{
    if (! isSafePreviewName (src))
        return {};

    return findPreviewImageFile (src, juce::File::getCurrentWorkingDirectory(),
                                 juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

juce::Image readPreviewImage (const juce::File& file)
{
    if (file == juce::File())
        return {};

    std::error_code error;
    const auto path = file.getFullPathName().toStdString();

    if (! std::filesystem::is_regular_file (path, error) || error)
        return {};

    const auto size = std::filesystem::file_size (path, error);
    if (error || size < 24 || size > (std::uintmax_t) maxPreviewFileBytes)
        return {};

    // Read at most one byte more than allowed, so a file that grew since the check is refused too.
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxPreviewFileBytes + 1);

    if (data.getSize() > (size_t) maxPreviewFileBytes || ! hasAcceptablePngHeader (data))
        return {};

    juce::MemoryInputStream stream (data, false);
    juce::PNGImageFormat png;
    return png.decodeImage (stream);
}

PreviewImageCache::PreviewImageCache()
    : PreviewImageCache ([] (const juce::String& src) { return findPreviewImageFile (src); })
{
}

PreviewImageCache::PreviewImageCache (Finder finderToUse)
    : finder (std::move (finderToUse))
{
}

juce::Image PreviewImageCache::get (const juce::String& src)
{
    if (! isSafePreviewName (src))
        return {};

    if (auto it = images.find (src); it != images.end())
        return it->second;

    auto image = readPreviewImage (finder != nullptr ? finder (src) : juce::File());
    images.emplace (src, image);
    return image;
}
} // namespace quarvex::ui::views
