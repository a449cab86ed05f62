#include "ui/lookandfeel/FontRoles.h"

#include "ui/lookandfeel/TypefaceLoading.h"
#include "BinaryData.h"

#include <cmath>

namespace quarvex::ui
{
namespace
{
constexpr const char* sansFamily = "Inter";
constexpr const char* monoFamily = "JetBrains Mono";

// Indexed by FontRole.
const FontSpec roleTable[] {
    /* Wordmark    */ { EmbeddedTypeface::SemiBold,    sansFamily, "Semi Bold", 12.0f, 0.96f, false },
    /* DialogTitle */ { EmbeddedTypeface::WideBold,    sansFamily, "Bold",      20.0f, 0.0f,  false },
    /* Heading     */ { EmbeddedTypeface::SemiBold,    sansFamily, "Medium",    13.0f, 0.5f,  true },
    /* Body        */ { EmbeddedTypeface::Regular,     sansFamily, "Regular",   14.0f, 0.0f,  false },
    /* Caption     */ { EmbeddedTypeface::Regular,     sansFamily, "Regular",   11.0f, 0.0f,  false },
    /* Value       */ { EmbeddedTypeface::WideRegular, monoFamily, "Regular",   11.0f, 0.0f,  false },
    /* Label       */ { EmbeddedTypeface::WideBold,    monoFamily, "Medium",    10.0f, 1.2f,  true },
    /* MicroLabel  */ { EmbeddedTypeface::WideBold,    monoFamily, "Medium",     9.0f, 1.08f, true },
    /* ChipLabel   */ { EmbeddedTypeface::WideBold,    monoFamily, "Medium",    10.0f, 1.2f,  true },
    /* Display     */ { EmbeddedTypeface::WideBold,    sansFamily, "Bold",      28.0f, 0.0f,  false },
};

constexpr int numRoles = (int) (sizeof (roleTable) / sizeof (roleTable[0]));

// Each face has its own slot, filled once (the run-time's guarded static initialisation makes
// a second thread wait for the first) and released at process exit.
template <int index>
const juce::Typeface::Ptr& faceSlot (const char* data, int size)
{
    static const juce::Typeface::Ptr face = createTypefaceFromBytes (data, (size_t) size);
    return face;
}

// A font of the fallback family through the system's font matching. On this platform a family
// that is not installed matches nothing and draws no text at all, so the generic sans-serif
// or monospaced family of the system stands in for it then.
juce::Font fallbackFont (const FontSpec& spec)
{
    juce::String family (spec.family != nullptr ? spec.family : "");

    if (family.isEmpty() || ! juce::Font::findAllTypefaceNames().contains (family))
        family = family.containsIgnoreCase ("Mono") ? juce::Font::getDefaultMonospacedFontName()
                                                    : juce::Font::getDefaultSansSerifFontName();

    juce::Font font (family, spec.height, juce::Font::plain);

    if (spec.style != nullptr && *spec.style != 0 && juce::String (spec.style) != "Regular")
        font.setTypefaceStyle (spec.style);

    return font;
}
} // namespace

const FontSpec& fontSpecForRole (int roleIndex)
{
    if (roleIndex < 0 || roleIndex >= numRoles)
        return roleTable[(int) FontRole::Body];

    return roleTable[roleIndex];
}

const FontSpec& fontSpecForRole (FontRole role)
{
    return fontSpecForRole ((int) role);
}

juce::Typeface::Ptr embeddedTypeface (int faceIndex)
{
    switch (faceIndex)
    {
        case 0: return faceSlot<0> (BinaryData::FaceRegular_otf, BinaryData::FaceRegular_otfSize);
        case 1: return faceSlot<1> (BinaryData::FaceItalic_otf, BinaryData::FaceItalic_otfSize);
        case 2: return faceSlot<2> (BinaryData::FaceSemiBold_otf, BinaryData::FaceSemiBold_otfSize);
        case 3: return faceSlot<3> (BinaryData::FaceBold_otf, BinaryData::FaceBold_otfSize);
        case 4: return faceSlot<4> (BinaryData::FaceWideRegular_otf, BinaryData::FaceWideRegular_otfSize);
        case 5: return faceSlot<5> (BinaryData::FaceWideBold_otf, BinaryData::FaceWideBold_otfSize);
        default: return nullptr;
    }
}

juce::Typeface::Ptr embeddedTypeface (EmbeddedTypeface face)
{
    return embeddedTypeface ((int) face);
}

juce::Font makeFont (const FontSpec& spec, juce::Typeface::Ptr face)
{
    // JUCE 7 has no FontOptions: a font is made on the typeface, then given its height.
    juce::Font font = face != nullptr ? juce::Font (face) : fallbackFont (spec);
    font.setHeight (spec.height);

    if (spec.tracking != 0.0f && spec.height > 0.0f)
        font.setExtraKerningFactor (spec.tracking / spec.height);

    return font;
}

juce::Font makeFont (const FontSpec& spec)
{
    return makeFont (spec, embeddedTypeface (spec.typeface));
}

juce::Font makeFont (FontRole role)
{
    return makeFont (fontSpecForRole (role));
}

juce::String applyRoleCase (FontRole role, const juce::String& text)
{
    return fontSpecForRole (role).upperCase ? text.toUpperCase() : text;
}

int roleTextWidth (FontRole role, const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    return (int) std::ceil (makeFont (role).getStringWidthFloat (applyRoleCase (role, text)));
}
} // namespace quarvex::ui
