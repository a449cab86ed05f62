/*
 * Checks how DetailPanel paints a preset entry: caption, name, description, a grid of label and
 * value pairs, a preview picture scaled to fit and centred, and the LOAD and star buttons below.
 * Each check paints the panel to an image and either compares an area with the same text drawn
 * alone, in a font role and colour, or counts pixels that differ from the background. PanelHost
 * gives the panel a function that turns a preview name into a PNG file in a fresh temporary
 * folder. That way pictures of any size, or a truncated one, are made on demand.
 */
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/DetailPanel.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace quarvex::ui;
using namespace quarvex::ui::views;
using quarvex::presets::CatalogueEntry;

namespace
{
juce::Image solidImage (int w, int h, juce::Colour colour)
{
    // The last argument clears the image before the fill.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

// A panel whose previews come from memory: the name is "<width>x<height>", a red picture, or
// "cut", the first half of a picture's file.
struct PanelHost
{
    // folder is declared before panel, so it is already set when the lambda, which captures this,
    // first uses it.
    PanelHost()
        : panel ([this] (const juce::String& src)
          {
              // "cut" writes only the first half of a valid 208 by 64 PNG, giving a file that
              // exists but which the panel must not show as a picture.
              if (src == "cut")
              {
                  juce::MemoryOutputStream png;
                  juce::PNGImageFormat().writeImageToStream (solidImage (208, 64, juce::Colours::red), png);
                  const auto file = folder.getChildFile ("cut.png");
                  file.replaceWithData (png.getData(), png.getDataSize() / 2);
                  return file;
              }

              // For "416x128", w is 416 and h is 128. The empty name gives 0 for both, so the
              // lambda returns an empty File.
              const auto w = src.upToFirstOccurrenceOf ("x", false, false).getIntValue();
              const auto h = src.fromFirstOccurrenceOf ("x", false, false).getIntValue();
              const auto file = folder.getChildFile (src + ".png");
              // A file already written for this name is reused rather than painted again.
              if (w > 0 && h > 0 && ! file.exists())
                  uitest::writePng (solidImage (w, h, juce::Colours::red), file);
              return w > 0 && h > 0 ? file : juce::File();
          })
    {
        folder.createDirectory();
        panel.setBounds (0, 0, 280, 620);
    }

    ~PanelHost() { folder.deleteRecursively(); }

    // A fresh Uuid in the name keeps each host's folder apart from any other; the destructor
    // deletes it.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quarvex-detail-" + juce::Uuid().toString());
    DetailPanel panel;
};

CatalogueEntry flagshipEntry()
{
    CatalogueEntry e;
    e.xml = "murk_line.xml";
    e.displayName = "murk line";
    e.flagship = true;
    e.description = juce::String::fromUTF8 ("dark detuned saws \xc2\xb7 the wheel opens the top");
    // Six pairs fill the grid's three rows of two columns.
    e.signature = { { "DETUNE", juce::String::fromUTF8 ("+5\xc2\xa2") }, { "CUTOFF", "700 hz" }, { "DRIVE", "4 db" },
                    { "SUB", "-6 db" }, { "FILTER", "ladder" }, { "MOD", "wheel top" } };
    // 416 by 128 is twice the 208 by 64 preview box.
    e.previewSrc = "416x128";
    e.available = true;
    return e;
}

CatalogueEntry plainEntry()
{
    CatalogueEntry e;
    e.xml = "glass_reese.xml";
    e.displayName = "glass reese";
    e.description = juce::String::fromUTF8 ("a bright sinepulse over a saw \xc2\xb7 nine cents of shimmer");
    // This entry has no signature and is not flagship, so its grid must stay blank and its caption
    // is not in the accent colour.
    e.previewSrc = "100x20";
    e.available = true;
    return e;
}

// The text drawn alone the way the panel draws it, over the panel's background.
juce::Image textAlone (FontRole role, juce::Colour colour, const juce::String& text, juce::Rectangle<int> area,
                       juce::Justification justification, juce::Colour ground = palette::background)
{
    // The image is 280 by 620, the panel's size in PanelHost, so areas compare at the same
    // coordinates.
    return uitest::paintToImage (280, 620, [&] (juce::Graphics& g)
    {
        g.setColour (colour);
        g.setFont (makeFont (role));
        g.drawText (text, area, justification, true);
    }, 1.0f, ground);
}

// Whether two images agree inside an area.
bool sameInside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // A tolerance of 1 makes the two areas agree almost exactly; the first differing pixel ends
    // the scan.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! uitest::coloursClose (a.getPixelAt (x, y), b.getPixelAt (x, y), 1))
                return false;
    return true;
}
} // namespace

TEST (DetailPanel, ShowsCaptionNameDescriptionAndSignature)
{
    struct Case
    {
        const char* name;
        CatalogueEntry entry;
        const char* category;
        const char* caption;
        juce::Colour captionColour;
    };
    // The caption is the category in capitals, so the lower-case category of the plain case must
    // be drawn in upper case. A flagship entry gets a FLAGSHIP prefix and the accent colour.
    const Case cases[] {
        { "flagship", flagshipEntry(), "BASS \xc2\xb7 REESE", "FLAGSHIP \xc2\xb7 BASS \xc2\xb7 REESE", palette::accent },
        { "plain", plainEntry(), "bass \xc2\xb7 reese", "BASS \xc2\xb7 REESE", palette::textSecondary },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelHost host;
        host.panel.setEntry (&c.entry, juce::String::fromUTF8 (c.category));
        const auto image = uitest::paintComponent (host.panel);

        const juce::Rectangle<int> captionArea { 24, 32, 232, 13 }, nameArea { 24, 64, 232, 34 };
        EXPECT_TRUE (sameInside (image, textAlone (FontRole::Label, c.captionColour, juce::String::fromUTF8 (c.caption), captionArea,
                                                   juce::Justification::centredLeft), captionArea));
        EXPECT_TRUE (sameInside (image, textAlone (FontRole::Display, palette::textPrimary, c.entry.displayName, nameArea,
                                                   juce::Justification::centredLeft), nameArea));
        // The description band, y 114 to 173, needs some ink, but its wrapped layout is not
        // compared.
        EXPECT_GT (uitest::countInk (image, { 24, 114, 232, 60 }, palette::background), 100);

        // The signature grid: three rows of label and value in two columns, or nothing.
        const int signatureInk = uitest::countInk (image, { 24, 302, 232, 78 }, palette::background);
        if (c.entry.signature.empty())
        {
            EXPECT_EQ (signatureInk, 0);
        }
        else
        {
            for (int k = 0; k < 6; ++k)
            {
                SCOPED_TRACE (k);
                // Rows of 26: a label, and under it its value, clear of the next row's label.
                const int x = 24 + 116 * (k % 2), y = 302 + 26 * (k / 2);
                const auto& [label, value] = c.entry.signature[(size_t) k];
                // The label takes 11 pixels and the value 15, 26 together, so each value ends
                // where the next row's label starts.
                const juce::Rectangle<int> labelArea { x, y, 116, 11 }, valueArea { x, y + 11, 116, 15 };
                EXPECT_TRUE (sameInside (image, textAlone (FontRole::Label, palette::textMuted, label, labelArea, juce::Justification::topLeft), labelArea));
                EXPECT_TRUE (sameInside (image, textAlone (FontRole::Value, palette::textPrimary, value, valueArea, juce::Justification::topLeft), valueArea));
                EXPECT_GT (uitest::countInk (image, labelArea, palette::background), 5);
            }
        }

        // LOAD and the star below.
        EXPECT_EQ (host.panel.loadButton.getBounds(), juce::Rectangle<int> (24, 386, 178, 46));
        EXPECT_EQ (host.panel.starButton.getBounds(), juce::Rectangle<int> (210, 386, 46, 46));
    }
}

TEST (DetailPanel, ThePictureIsScaledDownToFitAndCentred)
{
    struct Case { const char* src; juce::Rectangle<int> drawn; };
    // The box is 208 by 64 at (36, 214). For 832x128 the scale is 208/832 = 0.25, giving 208 by
    // 32, with (64 - 32) / 2 = 16 above it. 100x20 is not enlarged, so it is inset by (208 - 100)
    // / 2 = 54 and (64 - 20) / 2 = 22.
    const Case cases[] {
        { "416x128", { 36, 214, 208, 64 } },    // twice the area: halved
        { "832x128", { 36, 214 + 16, 208, 32 } },  // wide: fits the width, centred vertically
        { "100x20", { 36 + 54, 214 + 22, 100, 20 } },  // small: its own size, centred
        { "208x64", { 36, 214, 208, 64 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.src);
        PanelHost host;
        auto entry = plainEntry();
        entry.previewSrc = c.src;
        host.panel.setEntry (&entry, "X");
        const auto image = uitest::paintComponent (host.panel);

        // Red inside the drawn area (its edges may blend), the box's ground around it.
        for (int y = 190; y < 286; ++y)
            for (int x = 24; x < 256; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Pixels within one pixel of the drawn edge fall in neither branch and are left
                // unchecked.
                if (c.drawn.reduced (1).contains (x, y))
                {
                    ASSERT_TRUE (uitest::coloursClose (p, juce::Colours::red, 2)) << x << ", " << y;
                }
                else if (! c.drawn.expanded (1).contains (x, y))
                {
                    // A tolerance of 60 rejects anything near red outside the picture.
                    ASSERT_FALSE (uitest::coloursClose (p, juce::Colours::red, 60)) << x << ", " << y;
                }
            }
    }
}

TEST (DetailPanel, WithoutAPictureOrAnEntry)
{
    // No preview name, or a damaged picture: "NO PREVIEW".
    for (const juce::String src : { "", "cut" })
    {
        // Both an empty name and a truncated file must give the same NO PREVIEW box over the plot
        // background.
        SCOPED_TRACE (src);
        PanelHost host;
        auto entry = plainEntry();
        entry.previewSrc = src;
        host.panel.setEntry (&entry, "X");
        const auto noPreview = uitest::paintComponent (host.panel);
        const auto area = DetailPanel::previewArea();
        EXPECT_TRUE (sameInside (noPreview, textAlone (FontRole::Label, palette::textMuted, "NO PREVIEW", area,
                                                       juce::Justification::centred, palette::plotBackground), area));
        EXPECT_GT (uitest::countInk (noPreview, area, palette::plotBackground), 20);
        // A file that fails to decode leaves no valid image, just as a missing name does.
        EXPECT_FALSE (host.panel.previewImage.isValid());
    }

    // No entry: only "NO SELECTION" and the two buttons.
    PanelHost host;
    host.panel.setEntry (nullptr, {});
    const auto empty = uitest::paintComponent (host.panel);
    // The top 280 rows and the band from y 330 to 379 must show no ink: no caption, name,
    // description or preview box. The band from y 300 to 319 must show ink, as must the button
    // row.
    EXPECT_EQ (uitest::countInk (empty, { 0, 0, 280, 280 }, palette::background, 4), 0);
    EXPECT_GT (uitest::countInk (empty, { 0, 300, 280, 20 }, palette::background), 20);
    EXPECT_EQ (uitest::countInk (empty, { 0, 330, 280, 50 }, palette::background, 4), 0);
    EXPECT_GT (uitest::countInk (empty, { 24, 386, 232, 46 }, palette::background), 1000);
}
