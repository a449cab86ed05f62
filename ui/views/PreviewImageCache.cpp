/*
 * Finds, checks, decodes and keeps the preview pictures of presets. On a miss,
 * PreviewImageCache::get asks its finder for a file; by default that is findPreviewImageFile,
 * which checks the name, locates the previews folder from the loaded module and then confirms the
 * resolved file lies inside that folder. readPreviewImage reads at most maxPreviewFileBytes and
 * checks the PNG header before decodePreviewPng runs libpng's simplified reader into premultiplied
 * ARGB. fitPreviewForDisplay then shrinks the picture, and the cache stores it in a list ordered
 * by last use, evicting the least recently used entries once the held bytes pass maxHeldBytes.
 */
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
    // The iterator walks the file's parts in step with the folder's, and every folder part must
    // match the file's part at the same place.
    auto part = file.begin();

    for (const auto& folderPart : folder)
    {
        if (part == file.end() || *part != folderPart)
            return false;

        ++part;
    }

    // The file needs at least one part beyond the folder, so the folder does not lie below itself:
    // for folder /p/previews, /p/previews/a.png gives true and /p/previews gives false.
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
    // Both sides are resolved with canonical, so links and ".." in either path cannot make the
    // comparison pass or fail wrongly; a path that cannot be resolved finds nothing.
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
    // For example, the bytes 00 00 08 00 give 2048.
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

    // 24 bytes cover the 8-byte signature, then the chunk length, chunk type, width and height at
    // 4 bytes each.
    if (data.getSize() < 24)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    if (std::memcmp (bytes, signature, sizeof (signature)) != 0)
        return false;

    // The IHDR chunk must come first and carry exactly 13 bytes of data.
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

    // Each "/"-separated part is checked, so "a/../b" and "a/~b" are refused as well as a leading
    // "..".
    for (const auto& part : juce::StringArray::fromTokens (src, "/", {}))
        if (part == ".." || part.startsWithChar ('~'))
            return false;

    return true;
}

juce::File ownModuleFile()
{
    Dl_info info {};
    link_map* module = nullptr;

    // With RTLD_DL_LINKMAP, dladdr1 returns the link map of the object that holds this function's
    // own address, which is the plug-in library or the executable.
    if (dladdr1 (reinterpret_cast<const void*> (&ownModuleFile), &info, reinterpret_cast<void**> (&module), RTLD_DL_LINKMAP) == 0
        || module == nullptr || module->l_name == nullptr)
        return {};

    // The program's own link map has no name: the code was linked into the executable.
    if (module->l_name[0] == 0)
    {
        std::error_code error;
        // The executable's path comes from the Linux /proc link, since its link map gives no name.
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

    // For Quarvex.vst3/Contents/x86_64-linux/Quarvex.so, the module folder is x86_64-linux and the
    // folder above it is Contents inside a .vst3, so the bundle branch is taken.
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

    // The size is checked again here because this function can be called with bytes that never
    // went through hasAcceptablePngHeader.
    if (png_image_begin_read_from_memory (&png, data, size) == 0 || ! isAcceptableSize (png.width, png.height))
        return {};

    png.format = PNG_FORMAT_RGBA;
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;

    const auto width = (int) png.width, height = (int) png.height;
    // At most 2048 x 2048 x 4 = 16 MiB; the product is taken in size_t so it cannot overflow int.
    std::vector<juce::uint8> rgba ((size_t) width * (size_t) height * 4);

    // The row stride is width * 4 bytes, matching the RGBA format chosen above.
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
            // libpng delivers RGBA without premultiplication, while JUCE's ARGB pixels are
            // premultiplied, so the channels are reordered and then premultiplied.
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

    // Anything other than a complete read, for example a file that is too large or not a regular
    // file, gives a null image.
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

    if (auto found = index.find (src); found != index.end())
    {
        // splice moves the entry to the front without invalidating the iterators that index holds.
        entries.splice (entries.begin(), entries, found->second);
        return found->second->image;
    }

    auto image = fitPreviewForDisplay (readPreviewImage (finder != nullptr ? finder (src) : juce::File()));

    // The entry itself counts too, so that misses are bounded like pictures.
    constexpr size_t entryBytes = 1024;
    // For example, a 312 x 96 picture named by 12 bytes costs 1024 + 12 + 119808 = 120844 bytes; a
    // miss costs only the first two terms.
    const size_t bytes = entryBytes + (size_t) src.getNumBytesAsUTF8()
                         + (image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4 : 0);

    entries.push_front ({ src, image, bytes });
    index.emplace (src, entries.begin());
    heldBytes += bytes;

    // The newest entry always stays, even when it alone passes the limit.
    while (heldBytes > maxHeldBytes && entries.size() > 1)
    {
        const auto& oldest = entries.back();
        heldBytes -= oldest.bytes;
        // The index entry is erased before pop_back, because oldest.src belongs to the node being
        // removed.
        index.erase (oldest.src);
        entries.pop_back();
    }

    return image;
}

juce::Image fitPreviewForDisplay (const juce::Image& picture)
{
    if (! picture.isValid() || (picture.getWidth() <= maxKeptPreviewWidth && picture.getHeight() <= maxKeptPreviewHeight))
        return picture;

    const int sourceWidth = picture.getWidth(), sourceHeight = picture.getHeight();
    // The smaller ratio governs: a 624 x 96 picture gives min(0.5, 1.0) = 0.5 and becomes 312 x
    // 48.
    const double scale = juce::jmin ((double) maxKeptPreviewWidth / sourceWidth, (double) maxKeptPreviewHeight / sourceHeight);
    const int width = juce::jlimit (1, maxKeptPreviewWidth, juce::roundToInt (sourceWidth * scale));
    const int height = juce::jlimit (1, maxKeptPreviewHeight, juce::roundToInt (sourceHeight * scale));

    // The source is converted to ARGB so that its pixel pointers can be read as PixelARGB,
    // whatever its format was.
    const auto source = picture.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
    juce::Image reduced (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData to (reduced, juce::Image::BitmapData::writeOnly);

    // Each pixel averages the block of source pixels it covers, in premultiplied form.
    for (int y = 0; y < height; ++y)
    {
        // Source rows are split in proportion: 96 rows reduced to 48 give rows 0..1 for y = 0 and
        // rows 2..3 for y = 1.
        const int top = (int) ((juce::int64) y * sourceHeight / height);
        // jmax keeps each block at least one pixel tall, so count is never zero.
        const int bottom = juce::jmax (top + 1, (int) ((juce::int64) (y + 1) * sourceHeight / height));

        for (int x = 0; x < width; ++x)
        {
            const int left = (int) ((juce::int64) x * sourceWidth / width);
            const int right = juce::jmax (left + 1, (int) ((juce::int64) (x + 1) * sourceWidth / width));
            juce::uint64 a = 0, r = 0, g = 0, b = 0;

            for (int sy = top; sy < bottom; ++sy)
            {
                for (int sx = left; sx < right; ++sx)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (sx, sy));
                    a += p->getAlpha();
                    r += p->getRed();
                    g += p->getGreen();
                    b += p->getBlue();
                }
            }

            const auto count = (juce::uint64) (right - left) * (juce::uint64) (bottom - top);
            // Adding count / 2 before dividing rounds to the nearest value instead of down.
            const auto average = [count] (juce::uint64 sum) { return (juce::uint8) ((sum + count / 2) / count); };
            reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (x, y))->setARGB (average (a), average (r), average (g), average (b));
        }
    }

    return reduced;
}
} // namespace quarvex::ui::views
