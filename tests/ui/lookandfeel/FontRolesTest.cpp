/*
 * Tests the font-role table and the helpers that turn a role into a font. fontSpecForRole looks up
 * a role's record by role or by raw index. makeFont builds a font on the role's embedded face with
 * its height and tracking, and applyRoleCase upper-cases the label-like roles. embeddedTypeface
 * and createTypefaceFromBytes load faces from the bundled bytes. Fonts are compared by face
 * pointer, height and kerning factor, and drawing is checked by painting white text into images
 * and counting ink against the black paper colour. Two fallbacks are covered: bytes that fail to
 * load leave a role on a system face, and symbols the embedded faces lack come from an installed
 * symbol face.
 */
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/TypefaceLoading.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"
#include "BinaryData.h"

#include <gtest/gtest.h>
#include <vector>

using quarvex::ui::EmbeddedTypeface;
using quarvex::ui::FontRole;
using quarvex::ui::FontSpec;
using quarvex::ui::applyRoleCase;
using quarvex::ui::createTypefaceFromBytes;
using quarvex::ui::embeddedTypeface;
using quarvex::ui::fontSpecForRole;
using quarvex::ui::makeFont;

namespace
{
// The ten roles the per-role face, height and tracking test walks through.
const FontRole allRoles[] { FontRole::Wordmark, FontRole::DialogTitle, FontRole::Heading, FontRole::Body, FontRole::Caption,
                            FontRole::Value, FontRole::Label, FontRole::MicroLabel, FontRole::ChipLabel, FontRole::Display };

// Copies the bundled regular face into a vector, so a test can truncate or overwrite it without
// touching the binary data.
std::vector<char> regularFaceBytes()
{
    return { BinaryData::FaceRegular_otf, BinaryData::FaceRegular_otf + BinaryData::FaceRegular_otfSize };
}

// The same colour goes to paintToImage and to countInk, so painting and ink counting agree on what
// the background is.
const juce::Colour paper { 0xFF000000u };

// Ellipses are off, so a glyph that is too wide is clipped rather than replaced by dots, and the
// image shows the glyphs themselves.
juce::Image paintText (const juce::Font& font, const juce::String& text, int width = 60, int height = 40)
{
    return uitest::paintToImage (width, height, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
    }, 2.0f, paper);
}

// Walks a's size only; every caller passes two images from paintText at its default size, so the
// sizes match.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// Indices -1, 10 and 1000 lie outside the table, and 3 is Body's own index (Body is fourth in
// allRoles). All of them must return Body's record itself, compared by address rather than by
// value.
TEST (FontRolesTest, OutOfRangeAndBodyIndicesGiveTheBodyRecord)
{
    for (int index : { -1, 3, 10, 1000 })
    {
        SCOPED_TRACE (index);
        const auto& spec = fontSpecForRole (index);
        EXPECT_EQ (&spec, &fontSpecForRole (FontRole::Body));
        EXPECT_EQ (spec.typeface, EmbeddedTypeface::Regular);
        EXPECT_EQ (spec.height, 14.0f);
    }

    // Index 5 is Value, the sixth role, so in-range indices other than 3 are not folded into Body.
    EXPECT_NE (&fontSpecForRole (5), &fontSpecForRole (FontRole::Body));
    EXPECT_EQ (&fontSpecForRole (5), &fontSpecForRole (FontRole::Value));
}

// JUCE's extra kerning factor is a fraction of the height, so makeFont must store tracking /
// height. For example, Label at height 10 with factor 0.12 means 1.2 px of tracking, and "MMMM"
// then grows by 4 × 1.2 = 4.8 px.
TEST (FontRolesTest, EveryRoleFontIsOnItsEmbeddedFaceWithItsHeightAndTracking)
{
    for (auto role : allRoles)
    {
        const auto& spec = fontSpecForRole (role);
        SCOPED_TRACE ((int) role);
        const auto font = makeFont (role);
        const auto face = embeddedTypeface (spec.typeface);

        ASSERT_NE (face, nullptr);
        EXPECT_EQ (font.getTypefacePtr(), face);
        EXPECT_FLOAT_EQ (font.getHeight(), spec.height);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), spec.tracking / spec.height);
        // The tracking adds its pixels after each character at the role's height.
        EXPECT_NEAR (font.getStringWidthFloat ("MMMM") - makeFont (spec, face).withExtraKerningFactor (0.0f).getStringWidthFloat ("MMMM"),
                     4.0f * spec.tracking, 0.01f);
    }
}

// A factor of 0.12 at height 10 is 1.2 px of tracking per character. The other four roles must
// have a factor of exactly 0, not just a small one.
TEST (FontRolesTest, LabelIsTenHighWithTrackingBodyAndCaptionHaveNone)
{
    const auto label = makeFont (FontRole::Label);
    EXPECT_FLOAT_EQ (label.getHeight(), 10.0f);
    EXPECT_FLOAT_EQ (label.getExtraKerningFactor(), 0.12f);

    for (auto role : { FontRole::Body, FontRole::Caption, FontRole::Value, FontRole::Display })
        EXPECT_EQ (makeFont (role).getExtraKerningFactor(), 0.0f) << (int) role;
}

// Label, Heading, MicroLabel and ChipLabel upper-case their text. Value, Body and Display keep it
// as given, so units such as "kHz" keep their case. Empty text stays empty.
TEST (FontRolesTest, ApplyRoleCase)
{
    struct Case { FontRole role; const char* text; const char* expected; };
    const Case cases[] {
        { FontRole::Label, "cutoff", "CUTOFF" },
        { FontRole::Label, "Env amt", "ENV AMT" },
        { FontRole::Heading, "Oscillator 1", "OSCILLATOR 1" },
        { FontRole::MicroLabel, "lfo", "LFO" },
        { FontRole::ChipLabel, "mod wheel", "MOD WHEEL" },
        { FontRole::Value, "20.00 kHz", "20.00 kHz" },
        { FontRole::Body, "Save preset", "Save preset" },
        { FontRole::Display, "Acid line", "Acid line" },
        { FontRole::Label, "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (applyRoleCase (c.role, juce::String::fromUTF8 (c.text)), juce::String::fromUTF8 (c.expected)) << c.text;
}

// The style is checked only for a word it contains, so SemiBold passes with "Semi" whatever its
// full style name is.
TEST (FontRolesTest, EmbeddedFacesAreCachedAndNamed)
{
    struct Case { EmbeddedTypeface face; const char* family; const char* styleWord; };
    const Case cases[] {
        { EmbeddedTypeface::Regular, "Inter", "Regular" },
        { EmbeddedTypeface::Italic, "Inter", "Italic" },
        { EmbeddedTypeface::SemiBold, "Inter", "Semi" },
        { EmbeddedTypeface::Bold, "Inter", "Bold" },
        { EmbeddedTypeface::WideRegular, "League Mono", "Regular" },
        { EmbeddedTypeface::WideBold, "League Mono", "Bold" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.face);
        const auto face = embeddedTypeface (c.face);
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), c.family);
        EXPECT_TRUE (face->getStyle().contains (c.styleWord)) << face->getStyle();
        // A second call must return the same pointer, which shows each slot loads its face once
        // and caches it.
        EXPECT_EQ (embeddedTypeface (c.face), face) << "one face per slot";
    }

    // The six slots are 0 to 5, so -1 and 6 are both outside them and must give null.
    EXPECT_EQ (embeddedTypeface (-1), nullptr);
    EXPECT_EQ (embeddedTypeface (6), nullptr);
}

// The bytes of a font file that has been damaged in different ways. None may crash, all fail.
TEST (FontRolesTest, DamagedFontBytesGiveNoFace)
{
    // The undamaged bytes must load first, so any null below comes from the damage and not from a
    // missing face.
    const auto good = regularFaceBytes();
    ASSERT_NE (createTypefaceFromBytes (good.data(), good.size()), nullptr);

    struct Case { const char* name; std::vector<char> bytes; };
    std::vector<Case> cases;

    cases.push_back ({ "empty", {} });
    // Eleven bytes stop one short of the 12-byte sfnt offset table that opens every TrueType or
    // OpenType file.
    cases.push_back ({ "shorter than a header", { good.begin(), good.begin() + 11 } });
    cases.push_back ({ "truncated after the table directory", { good.begin(), good.begin() + 300 } });
    cases.push_back ({ "truncated at half", { good.begin(), good.begin() + (long) good.size() / 2 } });

    auto badSignature = good;
    // Overwrites the sfnt version tag with the WOFF signature, which the loader must refuse rather
    // than parse as sfnt.
    std::copy_n ("wOFF", 4, badSignature.begin());
    cases.push_back ({ "web font signature", badSignature });

    auto zeroedTables = good;
    // Keeps the 12-byte header but zeroes the table directory and every table behind it.
    std::fill (zeroedTables.begin() + 12, zeroedTables.end(), 0);
    cases.push_back ({ "table directory zeroed", zeroedTables });

    std::vector<char> noise (4096);
    // The fixed seed makes the noise the same on every run, so a failure can be reproduced.
    juce::Random random (42);
    for (auto& b : noise)
        b = (char) random.nextInt (256);
    // "true" is the Apple TrueType tag, so the loader sees a plausible signature followed by
    // garbage.
    std::copy_n ("true", 4, noise.begin());
    cases.push_back ({ "noise behind a TrueType signature", noise });

    std::vector<char> textFile (2048, 'a');
    // "OTTO" marks an OpenType font with CFF outlines; the rest is 2044 letters.
    std::copy_n ("OTTO", 4, textFile.begin());
    cases.push_back ({ "text behind an OpenType signature", textFile });

    for (const auto& c : cases)
        EXPECT_EQ (createTypefaceFromBytes (c.bytes.data(), c.bytes.size()), nullptr) << c.name;

    // A null pointer with a nonzero size must also give null and not be read.
    EXPECT_EQ (createTypefaceFromBytes (nullptr, 1000), nullptr);
}

TEST (FontRolesTest, RoleWithoutItsFaceFallsBackToASystemFamilyThatDrawsText)
{
    // 400 bytes is past the table directory, yet too little to load, so makeFont receives a null
    // face below.
    auto damaged = regularFaceBytes();
    damaged.resize (400);
    const auto missing = createTypefaceFromBytes (damaged.data(), damaged.size());
    ASSERT_EQ (missing, nullptr);

    for (auto role : { FontRole::Body, FontRole::Label, FontRole::Value, FontRole::Heading })
    {
        SCOPED_TRACE ((int) role);
        const auto& spec = fontSpecForRole (role);
        // With a null face, makeFont must still apply the role's height and tracking but take a
        // system family that has a name. That family must draw more than 40 ink pixels for "CUTOFF
        // 20".
        const auto font = makeFont (spec, missing);

        EXPECT_FLOAT_EQ (font.getHeight(), spec.height);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), spec.tracking / spec.height);
        EXPECT_NE (font.getTypefacePtr(), embeddedTypeface (spec.typeface)) << "not the embedded face";
        EXPECT_FALSE (font.getTypefacePtr()->getName().isEmpty()) << "a face the system has";
        EXPECT_GT (uitest::countInk (paintText (font, "CUTOFF 20"), paper), 40) << "text is drawn";
    }
}

// Characters none of the embedded faces has come from the installed symbol face; without it
// the faces would draw their missing-glyph box for both.
TEST (FontRolesTest, SymbolsMissingFromTheEmbeddedFacesStillRender)
{
    // The message names the package that provides the symbol face the fallback needs.
    ASSERT_NE (quarvex::ui::symbolFallbackTypeface(), nullptr) << "fonts-dejavu-core is not installed";

    const auto cross = juce::String::charToString ((juce::juce_wchar) 0x2715);    // ✕
    const auto triangle = juce::String::charToString ((juce::juce_wchar) 0x25B8); // ▸
    // U+0378 is unassigned, so its image is whatever the font draws for a missing glyph; each
    // symbol must look different from it.
    const auto unassigned = juce::String::charToString ((juce::juce_wchar) 0x0378); // no face has it

    for (auto role : { FontRole::Body, FontRole::Label, FontRole::Value, FontRole::Heading })
    {
        SCOPED_TRACE ((int) role);
        const auto font = makeFont (role);
        const auto crossImage = paintText (font, cross);
        const auto triangleImage = paintText (font, triangle);
        const auto missingImage = paintText (font, unassigned);

        EXPECT_GT (uitest::countInk (crossImage, paper), 20);
        EXPECT_GT (uitest::countInk (triangleImage, paper), 20);
        EXPECT_FALSE (sameImage (crossImage, missingImage)) << "✕ is drawn as the missing-glyph box";
        EXPECT_FALSE (sameImage (triangleImage, missingImage)) << "▸ is drawn as the missing-glyph box";

        // ▸ points right: its wide side, and most of its ink, is on the left.
        const auto half = triangleImage.getWidth() / 2;
        // The right half gets w - half columns, so an odd width still counts every column.
        const auto w = triangleImage.getWidth(), h = triangleImage.getHeight();
        const auto inkLeft = uitest::countInk (triangleImage, { 0, 0, half, h }, paper);
        const auto inkRight = uitest::countInk (triangleImage, { half, 0, w - half, h }, paper);
        EXPECT_GT (inkLeft, inkRight);

        // A symbol between letters keeps the letters' spacing around it.
        EXPECT_GT (font.getStringWidthFloat ("A" + cross + "B"), font.getStringWidthFloat ("AB"));
    }
}

// Knob texts at the design size: the label row and the value row of the narrowest knobs that
// show them must not need an ellipsis. Knob widths: 52 (envelope rows), 56 (oscillators,
// detune), 64 (filter ENV AMT, sub, noise, drive, LFO), 96 (cutoff, resonance).
TEST (FontRolesTest, KnobTextsFitTheirKnobs)
{
    // The Value cases whose text starts with UTF-8 bytes use a single minus-sign character, not an
    // ASCII hyphen.
    struct Case { FontRole role; const char* text; int width; };
    const Case cases[] {
        { FontRole::Label, "ATTACK", 52 }, { FontRole::Label, "DECAY", 52 },
        { FontRole::Label, "SUSTAIN", 52 }, { FontRole::Label, "RELEASE", 52 },
        { FontRole::Value, "10.00", 52 }, { FontRole::Value, "\xe2\x88\x92" "60.0 dB", 52 },
        { FontRole::Label, "VOLUME", 56 }, { FontRole::Label, "DETUNE", 56 },
        { FontRole::Value, "+100 ct", 56 }, { FontRole::Value, "-60.00", 56 }, { FontRole::Value, "20.00 kHz", 56 },
        { FontRole::Label, "ENV AMT", 64 }, { FontRole::Label, "AMOUNT", 64 },
        { FontRole::Value, "+48.0 st", 64 }, { FontRole::Value, "20.00 Hz", 64 }, { FontRole::Value, "\xe2\x88\x92" "12.0 dB", 64 },
        { FontRole::Label, "CUTOFF", 96 }, { FontRole::Value, "20.0 kHz", 96 },
    };

    for (const auto& c : cases)
    {
        // fromUTF8 turns the multi-byte minus into one character; reading the literal as Latin-1
        // would give three.
        const auto text = juce::String::fromUTF8 (c.text);
        EXPECT_LE (makeFont (c.role).getStringWidthFloat (text), (float) c.width) << text << " in " << c.width << " px";
    }
}
