#include "core/PresetCatalogue.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/PreviewImageCache.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

// The bytes of a small valid PNG whose header claims another size.
juce::MemoryBlock pngWithHeaderSize (juce::uint32 width, juce::uint32 height)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (solidImage (4, 4, juce::Colours::red), out);
    auto block = out.getMemoryBlock();
    auto* bytes = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 4; ++i)
    {
        bytes[16 + i] = (juce::uint8) (width >> (24 - 8 * i));
        bytes[20 + i] = (juce::uint8) (height >> (24 - 8 * i));
    }
    return block;
}
} // namespace

TEST (PreviewImages, UnsafeNamesFindNothing)
{
    TemporaryFolder folder;
    const auto base = folder.root.getChildFile ("work");
    const auto previews = base.getChildFile ("presets/previews");
    previews.createDirectory();

    // Pictures that every refused name below would reach.
    writePng (previews.getChildFile ("sub/ok.png"), solidImage (8, 8, juce::Colours::red));
    writePng (base.getChildFile ("presets/outside.png"), solidImage (8, 8, juce::Colours::red));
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
        const auto found = findPreviewImageFile (c.src, base, {});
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
    const auto base = folder.root.getChildFile ("work");
    const auto previews = base.getChildFile ("presets/previews");
    previews.createDirectory();
    const auto outside = folder.root.getChildFile ("secret.png");
    writePng (outside, solidImage (8, 8, juce::Colours::red));
    writePng (previews.getChildFile ("inside.png"), solidImage (8, 8, juce::Colours::red));

    ASSERT_TRUE (outside.createSymbolicLink (previews.getChildFile ("escape.png"), true));
    ASSERT_TRUE (previews.getChildFile ("inside.png").createSymbolicLink (previews.getChildFile ("alias.png"), true));

    EXPECT_EQ (findPreviewImageFile ("escape.png", base, {}), juce::File());
    EXPECT_EQ (findPreviewImageFile ("alias.png", base, {}), previews.getChildFile ("alias.png"));
}

TEST (PreviewImages, TheWorkingDirectoryWinsOverTheModuleAndAMissingOneIsSkipped)
{
    TemporaryFolder folder;
    const auto work = folder.root.getChildFile ("a/b/c");
    const auto program = folder.root.getChildFile ("install/bin/program");
    work.createDirectory();
    writePng (program, solidImage (2, 2, juce::Colours::black));

    // Beside the program's folder, and two levels above the working directory.
    const auto besideProgram = folder.root.getChildFile ("install/bin/presets/previews/p.png");
    const auto aboveWork = folder.root.getChildFile ("a/presets/previews/p.png");
    writePng (besideProgram, solidImage (8, 8, juce::Colours::blue));
    writePng (aboveWork, solidImage (8, 8, juce::Colours::red));

    EXPECT_EQ (findPreviewImageFile ("p.png", work, program), aboveWork);
    EXPECT_EQ (findPreviewImageFile ("p.png", folder.root.getChildFile ("no/such/dir"), program), besideProgram);
    EXPECT_EQ (findPreviewImageFile ("p.png", {}, program), besideProgram);

    // Seven levels above the module is the last folder tried.
    const auto deep = folder.root.getChildFile ("d1/d2/d3/d4/d5/d6/module.so");
    writePng (deep, solidImage (2, 2, juce::Colours::black));
    const auto top = folder.root.getChildFile ("presets/previews/q.png");
    writePng (top, solidImage (8, 8, juce::Colours::red));
    EXPECT_EQ (findPreviewImageFile ("q.png", {}, deep), top);   // root is 7 levels above module.so
    const auto deeper = folder.root.getChildFile ("d1/d2/d3/d4/d5/d6/d7/module.so");
    writePng (deeper, solidImage (2, 2, juce::Colours::black));
    EXPECT_EQ (findPreviewImageFile ("q.png", {}, deeper), juce::File());
}

TEST (PreviewImages, OnlySmallSanePngFilesAreDecoded)
{
    TemporaryFolder folder;
    const auto at = [&] (const char* name) { return folder.root.getChildFile (name); };

    writePng (at ("good.png"), solidImage (208, 64, juce::Colours::red));
    writePng (at ("largest.png"), solidImage (2048, 16, juce::Colours::red));
    writePng (at ("too-wide.png"), solidImage (2049, 4, juce::Colours::red));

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

TEST (PreviewImages, EachPictureIsDecodedOnceAndKept)
{
    TemporaryFolder folder;
    const auto file = folder.root.getChildFile ("presets/previews/p.png");
    writePng (file, solidImage (8, 8, juce::Colours::red));

    juce::StringArray looked;
    PreviewImageCache cache ([&] (const juce::String& src)
    {
        looked.add (src);
        return findPreviewImageFile (src, folder.root, {});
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
// The pictures the build makes, as the program finds them.
TEST (PreviewImages, EveryFactoryPresetHasItsOwnPicture)
{
    const auto catalogue = quarvex::presets::Catalogue::load();
    const auto entries = catalogue.allEntries();
    ASSERT_EQ (entries.size(), 64u);
    std::vector<juce::Image> pictures;

    for (const auto* entry : entries)
    {
        SCOPED_TRACE (entry->xml);
        EXPECT_EQ (entry->previewSrc, entry->xml.upToLastOccurrenceOf (".", false, false) + "_preview.png");
        const auto file = findPreviewImageFile (entry->previewSrc);
        EXPECT_TRUE (file.isAChildOf (juce::File (QUARVEX_BUILD_PREVIEWS)));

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
        const auto found = findPreviewImageFile (entry->previewSrc, {}, module);
        EXPECT_TRUE (found.isAChildOf (bundle));
        EXPECT_EQ (readPreviewImage (found).getWidth(), 208);
    }
}
