#include "core/PresetCatalogue.h"
#include "previews/PresetPreview.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/PreviewImageCache.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>
#include <zlib.h>

using namespace quarvex::ui::views;
namespace palette = quarvex::ui::palette;

namespace
{
// A folder of its own, removed afterwards.
struct TemporaryFolder
{
    TemporaryFolder()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quarvex-previews-" + juce::Uuid().toString()))
    {
        root.createDirectory();
    }

    ~TemporaryFolder() { root.deleteRecursively(); }

    juce::File root;
};

juce::Image solidImage (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

void writePng (const juce::File& file, const juce::Image& image)
{
    ASSERT_TRUE (uitest::writePng (image, file));
}

juce::uint32 readBigEndian32 (const juce::uint8* bytes)
{
    return ((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16) | ((juce::uint32) bytes[2] << 8) | (juce::uint32) bytes[3];
}

void writeBigEndian32 (juce::uint8* bytes, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = (juce::uint8) (value >> (24 - 8 * i));
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// The bytes of a small valid PNG whose header claims another size.
juce::MemoryBlock pngWithHeaderSize (juce::uint32 width, juce::uint32 height)
{
    auto block = encodePng (solidImage (4, 4, juce::Colours::red));
    writeBigEndian32 (static_cast<juce::uint8*> (block.getData()) + 16, width);
    writeBigEndian32 (static_cast<juce::uint8*> (block.getData()) + 20, height);
    return block;
}

// A picture with detail in every row and a partly transparent right half; encoded with JUCE's PNG
// writer it is the good file the damaged ones are made from.
juce::Image detailedImage()
{
    juce::Image image (juce::Image::ARGB, 208, 64, true);

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 208; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 5), (juce::uint8) (y * 4), (juce::uint8) ((x * 7) ^ (y * 13)),
                                                  (juce::uint8) (x < 104 ? 255 : 96 + (x + y) % 128)));
    return image;
}

// A PNG file as its chunks, to be damaged one part at a time and put together again.
struct Chunk
{
    juce::String type;
    juce::MemoryBlock data;
};

std::vector<Chunk> chunksOf (const juce::MemoryBlock& png)
{
    std::vector<Chunk> chunks;
    const auto* bytes = static_cast<const juce::uint8*> (png.getData());

    for (size_t at = 8; at + 12 <= png.getSize();)
    {
        const auto length = (size_t) readBigEndian32 (bytes + at);
        if (length > png.getSize() - at - 12)
            break;
        chunks.push_back ({ juce::String (reinterpret_cast<const char*> (bytes + at + 4), 4), juce::MemoryBlock (bytes + at + 8, length) });
        at += 12 + length;
    }

    return chunks;
}

// Signature, then each chunk with its length and a correct checksum.
juce::MemoryBlock pngOf (const std::vector<Chunk>& chunks)
{
    static const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    juce::MemoryOutputStream out;
    out.write (signature, sizeof (signature));

    for (const auto& chunk : chunks)
    {
        juce::MemoryBlock typeAndData (chunk.type.toRawUTF8(), 4);
        typeAndData.append (chunk.data.getData(), chunk.data.getSize());
        juce::uint8 field[4];
        writeBigEndian32 (field, (juce::uint32) chunk.data.getSize());
        out.write (field, 4);
        out.write (typeAndData.getData(), typeAndData.getSize());
        writeBigEndian32 (field, (juce::uint32) crc32 (0, static_cast<const Bytef*> (typeAndData.getData()), (uInt) typeAndData.getSize()));
        out.write (field, 4);
    }

    return out.getMemoryBlock();
}

// The chunks with the image data joined into one IDAT chunk, decompressed, changed and
// compressed again, then changed as compressed data (all checksums correct).
using BytesChange = std::function<void (juce::MemoryBlock&)>;

juce::MemoryBlock withChangedImageData (const juce::MemoryBlock& png, const BytesChange& changeRows, const BytesChange& changeCompressed = {})
{
    std::vector<Chunk> chunks;
    juce::MemoryBlock compressed;

    for (auto& chunk : chunksOf (png))
    {
        if (chunk.type != "IDAT")
            chunks.push_back (chunk);
        else if (compressed.isEmpty())
            chunks.push_back ({ "IDAT", {} });

        if (chunk.type == "IDAT")
            compressed.append (chunk.data.getData(), chunk.data.getSize());
    }

    juce::MemoryBlock rows (64 * (1 + 208 * 4));
    auto rowsSize = (uLongf) rows.getSize();
    EXPECT_EQ (uncompress (static_cast<Bytef*> (rows.getData()), &rowsSize, static_cast<const Bytef*> (compressed.getData()), (uLong) compressed.getSize()), Z_OK);
    changeRows (rows);

    juce::MemoryBlock recompressed (compressBound ((uLong) rows.getSize()));
    auto recompressedSize = (uLongf) recompressed.getSize();
    EXPECT_EQ (compress (static_cast<Bytef*> (recompressed.getData()), &recompressedSize, static_cast<const Bytef*> (rows.getData()), (uLong) rows.getSize()), Z_OK);
    recompressed.setSize (recompressedSize);
    if (changeCompressed)
        changeCompressed (recompressed);

    for (auto& chunk : chunks)
        if (chunk.type == "IDAT")
            chunk.data = recompressed;

    return pngOf (chunks);
}

// The chunks with the first of a type changed (checksums correct).
juce::MemoryBlock withChangedChunk (const juce::MemoryBlock& png, const juce::String& type, const BytesChange& change)
{
    auto chunks = chunksOf (png);
    for (auto& chunk : chunks)
        if (chunk.type == type)
        {
            change (chunk.data);
            break;
        }
    return pngOf (chunks);
}

// The chunks without those of a type.
juce::MemoryBlock withoutChunks (const juce::MemoryBlock& png, const juce::String& type)
{
    auto chunks = chunksOf (png);
    chunks.erase (std::remove_if (chunks.begin(), chunks.end(), [&] (const Chunk& c) { return c.type == type; }), chunks.end());
    return pngOf (chunks);
}

// The chunks with another one before the first of a type (checksums correct).
juce::MemoryBlock withChunkBefore (const juce::MemoryBlock& png, const juce::String& type, Chunk extra)
{
    auto chunks = chunksOf (png);
    for (auto it = chunks.begin(); it != chunks.end(); ++it)
        if (it->type == type)
        {
            chunks.insert (it, std::move (extra));
            break;
        }
    return pngOf (chunks);
}

// Where the first chunk of a type begins (its length field).
size_t chunkOffset (const juce::MemoryBlock& png, const char* type)
{
    const auto* bytes = static_cast<const juce::uint8*> (png.getData());
    for (size_t at = 8; at + 12 <= png.getSize(); at += 12 + readBigEndian32 (bytes + at))
        if (std::memcmp (bytes + at + 4, type, 4) == 0)
            return at;
    ADD_FAILURE() << "no " << type << " chunk";
    return 8;
}

// The file's bytes with the first chunk of a type changed in place, its checksum left as it was.
juce::MemoryBlock withRawChange (const juce::MemoryBlock& png, const char* type, const std::function<void (juce::uint8* chunk)>& change)
{
    juce::MemoryBlock damaged (png);
    change (static_cast<juce::uint8*> (damaged.getData()) + chunkOffset (png, type));
    return damaged;
}

// The checksum of every chunk whose length still fits the file made right again, so that
// damage inside a chunk reaches the decompression and the pixel rows.
void resealChunks (juce::MemoryBlock& png)
{
    auto* bytes = static_cast<juce::uint8*> (png.getData());

    for (size_t at = 8; at + 12 <= png.getSize();)
    {
        const auto length = (size_t) readBigEndian32 (bytes + at);
        if (length > png.getSize() - at - 12)
            break;
        writeBigEndian32 (bytes + at + 8 + length, (juce::uint32) crc32 (0, bytes + at + 4, (uInt) length + 4));
        at += 12 + length;
    }
}

// The first pixel where two pictures differ as the preview box shows them (over its ground:
// storing colours premultiplied loses precision where a picture is faint); empty when none does.
std::string firstDifference (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds())
        return "sizes differ";

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto shownA = palette::plotBackground.overlaidWith (a.getPixelAt (x, y));
            const auto shownB = palette::plotBackground.overlaidWith (b.getPixelAt (x, y));
            if (! uitest::coloursClose (shownA, shownB, tolerance))
                return "at " + std::to_string (x) + ", " + std::to_string (y) + ": " + a.getPixelAt (x, y).toString().toStdString()
                       + " and " + b.getPixelAt (x, y).toString().toStdString();
        }
    return {};
}
} // namespace

TEST (PreviewImages, UnsafeNamesFindNothing)
{
    TemporaryFolder folder;
    const auto program = folder.root.getChildFile ("app/Quarvex");
    const auto previews = folder.root.getChildFile ("app/presets/previews");
    previews.createDirectory();

    // Pictures that every refused name below would reach.
    writePng (previews.getChildFile ("sub/ok.png"), solidImage (8, 8, juce::Colours::red));
    writePng (folder.root.getChildFile ("app/presets/outside.png"), solidImage (8, 8, juce::Colours::red));
    writePng (folder.root.getChildFile ("outside.png"), solidImage (8, 8, juce::Colours::red));
    const auto absolute = folder.root.getChildFile ("outside.png").getFullPathName();

    struct Case { juce::String src; bool found; };
    const Case cases[] {
        { "sub/ok.png", true },
        { "", false },
        { absolute, false },
        { "../outside.png", false },
        { "sub/../../outside.png", false },
        { "sub/../../../../outside.png", false },
        { "~/outside.png", false },
        { "~", false },
        { "sub\\ok.png", false },
        { "missing.png", false },
        { "sub", false },   // a folder is no picture
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.src);
        const auto found = findPreviewImageFile (c.src, program);
        EXPECT_EQ (found != juce::File(), c.found);
        if (c.found)
        {
            EXPECT_TRUE (found.isAChildOf (previews));
        }
    }
}

TEST (PreviewImages, ALinkLeadingOutOfThePreviewsFolderIsRefused)
{
    TemporaryFolder folder;
    const auto program = folder.root.getChildFile ("app/Quarvex");
    const auto previews = folder.root.getChildFile ("app/presets/previews");
    previews.createDirectory();
    writePng (previews.getChildFile ("inside.png"), solidImage (8, 8, juce::Colours::red));

    // Above the folder, and in a sibling whose name begins like the folder's own.
    const auto outside = folder.root.getChildFile ("secret.png");
    const auto sibling = folder.root.getChildFile ("app/presets/previews-x/secret.png");
    writePng (outside, solidImage (8, 8, juce::Colours::red));
    writePng (sibling, solidImage (8, 8, juce::Colours::red));

    ASSERT_TRUE (outside.createSymbolicLink (previews.getChildFile ("escape.png"), true));
    ASSERT_TRUE (sibling.createSymbolicLink (previews.getChildFile ("sibling.png"), true));
    ASSERT_TRUE (previews.getChildFile ("inside.png").createSymbolicLink (previews.getChildFile ("alias.png"), true));

    EXPECT_EQ (findPreviewImageFile ("escape.png", program), juce::File());
    EXPECT_EQ (findPreviewImageFile ("sibling.png", program), juce::File());
    EXPECT_EQ (findPreviewImageFile ("alias.png", program), previews.getChildFile ("alias.png"));
}

TEST (PreviewImages, PicturesAreLookedForOnlyWhereTheProgramIsInstalled)
{
    struct Case { const char* module; const char* picture; bool found; };
    const Case cases[] {
        // The standalone program: beside the executable, and nowhere above it.
        { "standalone/Quarvex", "standalone/presets/previews/p.png", true },
        { "standalone/bin/Quarvex", "standalone/presets/previews/p.png", false },
        { "standalone/bin/Quarvex", "presets/previews/p.png", false },
        // The plug-in: in its bundle's Contents folder, not beside the shared library, not above the bundle.
        { "Quarvex.vst3/Contents/x86_64-linux/Quarvex.so", "Quarvex.vst3/Contents/presets/previews/p.png", true },
        { "Quarvex.vst3/Contents/x86_64-linux/Quarvex.so", "Quarvex.vst3/Contents/x86_64-linux/presets/previews/p.png", false },
        { "Quarvex.vst3/Contents/x86_64-linux/Quarvex.so", "Quarvex.vst3/presets/previews/p.png", false },
        { "Quarvex.vst3/Contents/x86_64-linux/Quarvex.so", "presets/previews/p.png", false },
        // A folder named Contents outside a bundle is an ordinary folder.
        { "app/Contents/bin/Quarvex", "app/Contents/bin/presets/previews/p.png", true },
        { "app/Contents/bin/Quarvex", "app/Contents/presets/previews/p.png", false },
        { "", "presets/previews/p.png", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.module) + " -> " + c.picture);
        TemporaryFolder folder;
        const auto module = *c.module != 0 ? folder.root.getChildFile (c.module) : juce::File();
        if (module != juce::File())
            writePng (module, solidImage (2, 2, juce::Colours::black));
        const auto picture = folder.root.getChildFile (c.picture);
        writePng (picture, solidImage (8, 8, juce::Colours::red));

        EXPECT_EQ (findPreviewImageFile ("p.png", module), c.found ? picture : juce::File());
    }
}

TEST (PreviewImages, TheWorkingDirectoryIsNeverSearched)
{
    // This test program has the build's pictures beside it, as the standalone program has.
    const auto program = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
    EXPECT_EQ (ownModuleFile(), program);
    const auto src = quarvex::presets::Catalogue::load().allEntries().front()->previewSrc;
    const auto installed = program.getSiblingFile ("presets/previews").getChildFile (src);
    ASSERT_TRUE (installed.existsAsFile());

    // Red pictures of the same name in the working directory and the folder above it.
    TemporaryFolder folder;
    const auto work = folder.root.getChildFile ("work");
    writePng (work.getChildFile ("presets/previews").getChildFile (src), solidImage (208, 64, juce::Colours::red));
    writePng (folder.root.getChildFile ("presets/previews").getChildFile (src), solidImage (208, 64, juce::Colours::red));

    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (work.setAsCurrentWorkingDirectory());
    const auto found = findPreviewImageFile (src);
    PreviewImageCache cache;
    const auto picture = cache.get (src);
    previous.setAsCurrentWorkingDirectory();

    EXPECT_EQ (found, installed);
    EXPECT_EQ (firstDifference (picture, readPreviewImage (installed), 0), "");
}

TEST (PreviewImages, OnlySmallSanePngFilesAreDecoded)
{
    TemporaryFolder folder;
    const auto at = [&] (const char* name) { return folder.root.getChildFile (name); };

    writePng (at ("good.png"), solidImage (208, 64, juce::Colours::red));
    writePng (at ("largest.png"), solidImage (2048, 16, juce::Colours::red));
    writePng (at ("too-wide.png"), solidImage (2049, 4, juce::Colours::red));
    writePng (at ("too-tall.png"), solidImage (1, 4000, juce::Colours::red));

    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (solidImage (16, 16, juce::Colours::red), jpeg);
    at ("picture.png").replaceWithData (jpeg.getData(), jpeg.getDataSize());

    const auto claimsHuge = pngWithHeaderSize (100000, 4);
    at ("claims-huge.png").replaceWithData (claimsHuge.getData(), claimsHuge.getSize());
    const auto claimsEmpty = pngWithHeaderSize (0, 4);
    at ("claims-empty.png").replaceWithData (claimsEmpty.getData(), claimsEmpty.getSize());

    // A valid picture padded past 2 MiB (PNG readers ignore what follows the end chunk).
    juce::MemoryBlock padded;
    at ("good.png").loadFileAsData (padded);
    padded.setSize ((size_t) maxPreviewFileBytes + 1, true);
    at ("padded.png").replaceWithData (padded.getData(), padded.getSize());
    juce::MemoryBlock justFits;
    at ("good.png").loadFileAsData (justFits);
    justFits.setSize ((size_t) maxPreviewFileBytes, true);
    at ("just-fits.png").replaceWithData (justFits.getData(), justFits.getSize());

    at ("folder.png").createDirectory();
    at ("empty.png").create();
    ASSERT_EQ (::mkfifo (at ("fifo.png").getFullPathName().toRawUTF8(), 0600), 0);

    struct Case { const char* name; int width; };
    const Case cases[] {
        { "good.png", 208 },
        { "largest.png", 2048 },
        { "just-fits.png", 208 },
        { "too-wide.png", 0 },
        { "too-tall.png", 0 },
        { "picture.png", 0 },
        { "claims-huge.png", 0 },
        { "claims-empty.png", 0 },
        { "padded.png", 0 },
        { "folder.png", 0 },
        { "empty.png", 0 },
        { "fifo.png", 0 },
        { "missing.png", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = readPreviewImage (at (c.name));
        EXPECT_EQ (image.isValid() ? image.getWidth() : 0, c.width);
    }
}

TEST (PreviewImages, DamagedPicturesGiveNoImage)
{
    TemporaryFolder folder;
    const auto original = detailedImage();
    const auto good = encodePng (original);
    ASSERT_GT (chunksOf (good).size(), 2u);

    // The good file decodes to its own pixels.
    const auto goodFile = folder.root.getChildFile ("good.png");
    goodFile.replaceWithData (good.getData(), good.getSize());
    EXPECT_EQ (firstDifference (readPreviewImage (goodFile), original, 2), "");

    const auto cut = [&] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    const auto flipCrc = [] (juce::uint8* chunk) { chunk[8 + readBigEndian32 (chunk)] ^= 0x01; };
    const auto setLength = [] (juce::uint32 length) { return [=] (juce::uint8* chunk) { writeBigEndian32 (chunk, length); }; };
    const auto unchanged = [] (juce::MemoryBlock&) {};
    const auto idatLength = readBigEndian32 (static_cast<const juce::uint8*> (good.getData()) + chunkOffset (good, "IDAT"));

    // Taken apart and put together again without a change, it still decodes.
    for (const auto& rebuilt : { pngOf (chunksOf (good)), withChangedImageData (good, unchanged) })
        EXPECT_EQ (firstDifference (decodePreviewPng (rebuilt.getData(), rebuilt.getSize()), original, 2), "");

    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] {
        { "cut in half", cut (good.getSize() / 2) },
        { "cut inside the header", cut (30) },
        { "wrong image data checksum", withRawChange (good, "IDAT", flipCrc) },
        { "wrong header checksum", withRawChange (good, "IHDR", flipCrc) },
        { "length claims more", withRawChange (good, "IDAT", setLength (idatLength + 100)) },
        { "length claims less", withRawChange (good, "IDAT", setLength (idatLength - 1)) },
        { "length above 2 GiB", withRawChange (good, "IDAT", setLength (0x80000010u)) },
        { "unknown compression method", withChangedImageData (good, unchanged, [] (juce::MemoryBlock& stream)
          {
              // Method 15 in the stream's header, whose check bits still agree.
              stream[0] = 0x7f;
              stream[1] = (char) ((31 - (0x7f00 % 31)) % 31);
          }) },
        { "bad filter bytes", withChangedImageData (good, [] (juce::MemoryBlock& rows)
          {
              for (size_t row = 0; row < rows.getSize(); row += 1 + 208 * 4)
                  rows[row] = 7;
          }) },
        { "rows missing", withChangedImageData (good, [] (juce::MemoryBlock& rows) { rows.setSize (rows.getSize() / 2); }) },
        { "16 bits with a palette", withChangedChunk (good, "IHDR", [] (juce::MemoryBlock& header)
          {
              header[8] = 16;
              header[9] = 3;
          }) },
        { "no image data", withoutChunks (good, "IDAT") },
        { "unknown critical chunk", withChunkBefore (good, "IDAT", { "QRVX", juce::MemoryBlock (16, true) }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.root.getChildFile ("damaged.png");
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        EXPECT_FALSE (readPreviewImage (file).isValid());
    }
}

// Random damage may decode or not, but it never reads or writes out of bounds (the sanitizers
// watch) and never yields a picture beyond the size limit.
TEST (PreviewImages, RandomDamageNeverBreaksTheDecoder)
{
    const auto good = encodePng (detailedImage());
    juce::Random random (0x51a7);
    int decoded = 0;

    for (int i = 0; i < 400; ++i)
    {
        juce::MemoryBlock bytes (good);
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        for (int flips = 1 + random.nextInt (6); --flips >= 0;)
            data[8 + (size_t) random.nextInt ((int) bytes.getSize() - 8)] ^= (juce::uint8) (1 << random.nextInt (8));

        if (random.nextInt (3) == 0)
            bytes.setSize ((size_t) random.nextInt ((int) bytes.getSize()));

        // Most cases with every checksum right again, so the damage reaches the image data.
        if (i % 4 != 0)
            resealChunks (bytes);

        const auto image = decodePreviewPng (bytes.getData(), bytes.getSize());
        if (image.isValid())
        {
            ++decoded;
            EXPECT_LE (image.getWidth(), maxPreviewSide);
            EXPECT_LE (image.getHeight(), maxPreviewSide);
        }
    }

    SUCCEED() << decoded << " of 400 damaged files still decoded";
}

TEST (PreviewImages, EachPictureIsDecodedOnceAndKept)
{
    TemporaryFolder folder;
    const auto file = folder.root.getChildFile ("presets/previews/p.png");
    writePng (file, solidImage (8, 8, juce::Colours::red));

    juce::StringArray looked;
    PreviewImageCache cache ([&] (const juce::String& src)
    {
        looked.add (src);
        return findPreviewImageFile (src, folder.root.getChildFile ("Quarvex"));
    });

    EXPECT_EQ (cache.get ("p.png").getPixelAt (0, 0), juce::Colours::red);

    // Replaced on disk: the kept picture stays, and the disk is not searched again.
    writePng (file, solidImage (8, 8, juce::Colours::blue));
    EXPECT_EQ (cache.get ("p.png").getPixelAt (0, 0), juce::Colours::red);
    EXPECT_FALSE (cache.get ("none.png").isValid());
    EXPECT_FALSE (cache.get ("none.png").isValid());
    EXPECT_FALSE (cache.get ("../p.png").isValid());
    EXPECT_FALSE (cache.get ("").isValid());
    EXPECT_EQ (looked, juce::StringArray ("p.png", "none.png"));
}

//==============================================================================
// The pictures the build makes, as the built standalone program and plug-in find them.
TEST (PreviewImages, EveryFactoryPresetHasItsOwnPicture)
{
    const juce::File program (QUARVEX_STANDALONE_PROGRAM);
    const auto catalogue = quarvex::presets::Catalogue::load();
    const auto entries = catalogue.allEntries();
    ASSERT_EQ (entries.size(), 64u);
    std::vector<juce::Image> pictures;

    for (const auto* entry : entries)
    {
        SCOPED_TRACE (entry->xml);
        EXPECT_EQ (entry->previewSrc, entry->xml.upToLastOccurrenceOf (".", false, false) + "_preview.png");
        const auto file = findPreviewImageFile (entry->previewSrc, program);
        EXPECT_TRUE (file.isAChildOf (program.getSiblingFile ("presets/previews")));

        const auto picture = readPreviewImage (file);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 208);
        EXPECT_EQ (picture.getHeight(), 64);

        // The level in the accent colour and the cycle in the primary text colour.
        int accent = 0, text = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 208; ++x)
            {
                // Mostly opaque pixels of the colour (the ground is transparent).
                const auto p = picture.getPixelAt (x, y);
                if (p.getAlpha() >= 128)
                {
                    accent += uitest::coloursClose (p.withAlpha (1.0f), palette::accent, 40) ? 1 : 0;
                    text += uitest::coloursClose (p.withAlpha (1.0f), palette::textPrimary, 40) ? 1 : 0;
                }
            }
        EXPECT_GT (accent, 100);
        EXPECT_GT (text, 30);
        pictures.push_back (picture);
    }

    // No two alike: each differs from every other in many pixels.
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
        {
            int differing = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 208; ++x)
                    differing += uitest::coloursClose (pictures[i].getPixelAt (x, y), pictures[j].getPixelAt (x, y), 24) ? 0 : 1;
            EXPECT_GT (differing, 200) << entries[i]->xml << " and " << entries[j]->xml;
        }
}

TEST (PreviewImages, TheBuiltVst3BundleCarriesThemWhereItsModuleFindsThem)
{
    const juce::File module (QUARVEX_VST3_MODULE);
    ASSERT_TRUE (module.existsAsFile());
    ASSERT_TRUE (module.getFullPathName().contains ("Quarvex.vst3/Contents/"));
    const auto bundle = module.getParentDirectory().getParentDirectory().getParentDirectory();

    const auto catalogue = quarvex::presets::Catalogue::load();
    ASSERT_EQ (catalogue.totalEntryCount(), 64);

    for (const auto* entry : catalogue.allEntries())
    {
        SCOPED_TRACE (entry->previewSrc);
        const auto found = findPreviewImageFile (entry->previewSrc, module);
        EXPECT_TRUE (found.isAChildOf (bundle));
        EXPECT_EQ (readPreviewImage (found).getWidth(), 208);
    }
}

TEST (PreviewImages, APresetsInstalledPictureIsTheOnePaintedForIt)
{
    testfiles::ScopedTemporaryHome home;
    const juce::File module (QUARVEX_VST3_MODULE);
    const auto catalogue = quarvex::presets::Catalogue::load();
    const auto entries = catalogue.allEntries();
    ASSERT_EQ (entries.size(), 64u);

    // A few presets across the catalogue, painted here as the build painted them.
    for (const size_t i : { 0u, 21u, 42u, 63u })
    {
        SCOPED_TRACE (entries[i]->xml);
        const auto installed = readPreviewImage (findPreviewImageFile (entries[i]->previewSrc, module));
        const auto painted = quarvex::previews::paintPresetPreview (entries[i]->xml);
        ASSERT_TRUE (installed.isValid());
        ASSERT_TRUE (painted.isValid());
        EXPECT_EQ (firstDifference (installed, painted, 2), "");
    }
}

//==============================================================================
namespace
{
// Red on the left half, blue on the right.
juce::Image halvesImage (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    g.fillRect (0, 0, w / 2, h);
    g.setColour (juce::Colours::blue);
    g.fillRect (w / 2, 0, w - w / 2, h);
    return image;
}
} // namespace

// A picture larger than the panel can show is kept no larger than it is drawn at 150 %, its
// proportions and its colours kept; one that fits is kept as it is.
TEST (PreviewImages, AnOversizePictureIsKeptAtTheSizeItIsShownAt)
{
    TemporaryFolder folder;
    const auto previews = folder.root.getChildFile ("presets/previews");

    struct Case { const char* name; int width, height, keptWidth, keptHeight; };
    const Case cases[] {
        { "square, 2048", 2048, 2048, 96, 96 },
        { "wide", 2048, 16, 312, 2 },
        { "tall", 16, 2048, 1, 96 },
        { "a little too wide", 320, 96, 312, 94 },
        { "too tall for the width it has", 320, 200, 154, 96 },
        { "as drawn at 150 %", 312, 96, 312, 96 },
        { "as drawn at 100 %", 208, 64, 208, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto original = halvesImage (c.width, c.height);
        writePng (previews.getChildFile ("p.png"), original);

        PreviewImageCache cache ([&] (const juce::String& src) { return findPreviewImageFile (src, folder.root.getChildFile ("Quarvex")); });
        const auto kept = cache.get ("p.png");
        ASSERT_TRUE (kept.isValid());
        EXPECT_EQ (kept.getWidth(), c.keptWidth);
        EXPECT_EQ (kept.getHeight(), c.keptHeight);
        EXPECT_LE (cache.getHeldBytes(), 2048 + (size_t) c.keptWidth * (size_t) c.keptHeight * 4);

        // The halves stay where they were (the middle column may blend them).
        if (c.keptWidth > 2)
        {
            EXPECT_EQ (kept.getPixelAt (0, 0), juce::Colours::red);
            EXPECT_EQ (kept.getPixelAt (kept.getWidth() - 1, kept.getHeight() - 1), juce::Colours::blue);
        }

        if (c.keptWidth == c.width && c.keptHeight == c.height)
        {
            EXPECT_EQ (firstDifference (kept, original, 0), "");
        }
    }
}

// However many pictures are shown, the cache holds no more than its bound: the ones used
// longest ago go, and are read again when they are asked for again. A picture asked for again
// counts as used then: shown over and over while others come and go, it is read only once.
TEST (PreviewImages, TheCacheHoldsABoundedAmount)
{
    TemporaryFolder folder;
    const auto file = folder.root.getChildFile ("wide.png");
    writePng (file, halvesImage (624, 192));   // kept at 312 x 96

    juce::StringArray looked;
    PreviewImageCache cache ([&] (const juce::String& src)
    {
        looked.add (src);
        return src.startsWith ("p") ? file : juce::File();
    });

    const size_t keptBytes = 312 * 96 * 4;
    const int pictures = (int) (PreviewImageCache::maxHeldBytes / keptBytes) + 30;

    for (int i = 0; i < pictures; ++i)
    {
        ASSERT_EQ (cache.get ("p" + juce::String (i) + ".png").getWidth(), 312);
        ASSERT_LE (cache.getHeldBytes(), PreviewImageCache::maxHeldBytes);
        ASSERT_TRUE (cache.get ("p0.png").isValid());   // the one shown over and over
    }

    EXPECT_LT (cache.getHeldEntries(), (size_t) pictures);
    EXPECT_GT (cache.getHeldBytes(), PreviewImageCache::maxHeldBytes - 2 * keptBytes);
    EXPECT_EQ (looked.indexOf ("p0.png"), 0);
    EXPECT_EQ (looked.indexOf ("p0.png", false, 1), -1) << "p0.png was let go while in use";

    // The last one and p0 are still held; p1, not asked for since, was let go and is read again.
    looked.clear();
    EXPECT_TRUE (cache.get ("p" + juce::String (pictures - 1) + ".png").isValid());
    EXPECT_TRUE (cache.get ("p0.png").isValid());
    EXPECT_TRUE (looked.isEmpty());
    EXPECT_TRUE (cache.get ("p1.png").isValid());
    EXPECT_EQ (looked, juce::StringArray ("p1.png"));

    // Misses are bounded too.
    const int misses = (int) (PreviewImageCache::maxHeldBytes / 1024) + 100;

    for (int i = 0; i < misses; ++i)
        cache.get ("missing" + juce::String (i) + ".png");

    EXPECT_LE (cache.getHeldBytes(), PreviewImageCache::maxHeldBytes);
    EXPECT_LT (cache.getHeldEntries(), (size_t) misses);
}
