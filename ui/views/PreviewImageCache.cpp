#include "ui/views/PreviewImageCache.h"

#include "core/FileReading.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <png.h>

namespace quarvex::ui::views
{
namespace
{
constexpr const char* previewsFolder = "presets/previews";

// Whether a path, both resolved, lies below a folder: compared part by part, so that a
// sibling whose name merely begins like the folder's ("previews-x") is not inside it.
bool liesBelow (const std::filesystem::path& folder, const std::filesystem::path& file)
{
    auto part = file.begin();

    for (const auto& folderPart : folder)
    {
        if (part == file.end() || *part != folderPart)
            return false;

        ++part;
    }

    return part != file.end();
}

// The candidate, when it exists, is not a directory and, with every link resolved, lies
// below the previews folder it was joined to.
juce::File checkedCandidate (const juce::File& folder, const juce::String& src)
{
    const auto candidate = folder.getChildFile (src);

    if (! candidate.exists() || candidate.isDirectory())
        return {};

    std::error_code error;
    const auto realFolder = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    if (error)
        return {};

    const auto realCandidate = std::filesystem::canonical (candidate.getFullPathName().toStdString(), error);
    if (error || ! liesBelow (realFolder, realCandidate))
        return {};

    return candidate;
}

juce::uint32 readBigEndian32 (const juce::uint8* bytes)
{
    return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | (juce::uint32) bytes[3];
}

bool isAcceptableSize (juce::uint32 width, juce::uint32 height)
{
    return width >= 1 && height >= 1 && width <= (juce::uint32) maxPreviewSide && height <= (juce::uint32) maxPreviewSide;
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

    return isAcceptableSize (readBigEndian32 (bytes + 16), readBigEndian32 (bytes + 20));
}

// libpng's simplified reader, freed however it ends.
struct PngReader
{
    PngReader() { image.version = PNG_IMAGE_VERSION; }
    ~PngReader() { png_image_free (&image); }

    png_image image {};

    JUCE_DECLARE_NON_COPYABLE (PngReader)
};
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

juce::File ownModuleFile()
{
    Dl_info info {};
    link_map* module = nullptr;

    if (dladdr1 (reinterpret_cast<const void*> (&ownModuleFile), &info, reinterpret_cast<void**> (&module), RTLD_DL_LINKMAP) == 0
        || module == nullptr || module->l_name == nullptr)
        return {};

    // The program's own link map has no name: the code was linked into the executable.
    if (module->l_name[0] == 0)
    {
        std::error_code error;
        const auto executable = std::filesystem::read_symlink ("/proc/self/exe", error);
        return error ? juce::File() : juce::File (juce::String (executable.string()));
    }

    // A shared library keeps the name it was loaded under; a relative one was resolved by the
    // loader against the working directory of that moment.
    const std::filesystem::path library (module->l_name);
    std::error_code error;
    const auto absolute = std::filesystem::absolute (library, error);
    return error ? juce::File() : juce::File (juce::String (absolute.lexically_normal().string()));
}

juce::File previewFolderForModule (const juce::File& moduleFile)
{
    if (moduleFile.getFullPathName().isEmpty())
        return {};

    const auto moduleFolder = moduleFile.getParentDirectory();
    const auto contents = moduleFolder.getParentDirectory();

    if (contents.getFileName() == "Contents" && contents.getParentDirectory().hasFileExtension ("vst3"))
        return contents.getChildFile (previewsFolder);

    return moduleFolder.getChildFile (previewsFolder);
}

juce::File findPreviewImageFile (const juce::String& src, const juce::File& moduleFile)
{
    if (! isSafePreviewName (src))
        return {};

    const auto folder = previewFolderForModule (moduleFile);
    return folder != juce::File() ? checkedCandidate (folder, src) : juce::File();
}

juce::File findPreviewImageFile (const juce::String& src)
{
    if (! isSafePreviewName (src))
        return {};

    return findPreviewImageFile (src, ownModuleFile());
}

juce::Image decodePreviewPng (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    // The simplified reader runs libpng under its own error handler: a damaged file ends in a
    // failed call, never in a jump through code of ours.
    PngReader reader;
    auto& png = reader.image;

    if (png_image_begin_read_from_memory (&png, data, size) == 0 || ! isAcceptableSize (png.width, png.height))
        return {};

    png.format = PNG_FORMAT_RGBA;
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

    const auto width = (int) png.width, height = (int) png.height;
    std::vector<juce::uint8> rgba ((size_t) width * (size_t) height * 4);

    if (png_image_finish_read (&png, nullptr, rgba.data(), width * 4, nullptr) == 0)
        return {};

    juce::Image image (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* from = rgba.data() + (size_t) y * (size_t) width * 4;

        for (int x = 0; x < width; ++x, from += 4)
        {
            auto* to = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            to->setARGB (from[3], from[0], from[1], from[2]);
            to->premultiply();
        }
    }

    return image;
}

juce::Image readPreviewImage (const juce::File& file)
{
    if (file == juce::File())
        return {};

    const auto content = files::readRegularFile (file, (size_t) maxPreviewFileBytes);
    const auto& data = content.bytes;

    if (content.outcome != files::FileContent::Outcome::read || ! hasAcceptablePngHeader (data))
        return {};

    return decodePreviewPng (data.getData(), data.getSize());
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
