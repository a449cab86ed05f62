#include "ui/lookandfeel/TypefaceLoading.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <memory>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quarvex::ui
{
namespace
{
// Where Debian's fonts-dejavu-core puts the face that supplies symbols such as U+2715 and U+25B8.
constexpr const char* symbolFacePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// JUCE's font code keeps process-wide lists that are not safe to fill from two threads at once.
std::mutex& creationMutex()
{
    static std::mutex m;
    return m;
}

using CharacterSet = std::vector<juce::juce_wchar>; // sorted

bool hasSfntSignature (const unsigned char* bytes)
{
    static const unsigned char openType[]  { 'O', 'T', 'T', 'O' };
    static const unsigned char trueType[]  { 0x00, 0x01, 0x00, 0x00 };
    static const unsigned char appleTrue[] { 't', 'r', 'u', 'e' };

    return std::memcmp (bytes, openType, 4) == 0
        || std::memcmp (bytes, trueType, 4) == 0
        || std::memcmp (bytes, appleTrue, 4) == 0;
}

// Opens the bytes with FreeType the way JUCE will (face 0) and returns the characters the face
// maps, or nothing when JUCE could not use it safely.
std::optional<CharacterSet> readCharacterSet (const void* data, size_t size)
{
    constexpr size_t sfntHeaderSize = 12;

    if (data == nullptr || size < sfntHeaderSize || size > (size_t) LONG_MAX)
        return std::nullopt;

    if (! hasSfntSignature (static_cast<const unsigned char*> (data)))
        return std::nullopt;

    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return std::nullopt;

    std::optional<CharacterSet> result;
    FT_Face face = nullptr;

    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        const bool usable = FT_IS_SCALABLE (face)
                         && face->num_glyphs > 0
                         && face->family_name != nullptr && face->family_name[0] != 0
                         && FT_Select_Charmap (face, FT_ENCODING_UNICODE) == 0;

        if (usable)
        {
            CharacterSet characters;
            FT_UInt glyphIndex = 0;

            for (auto c = FT_Get_First_Char (face, &glyphIndex); glyphIndex != 0; c = FT_Get_Next_Char (face, c, &glyphIndex))
                characters.push_back ((juce::juce_wchar) c);

            std::sort (characters.begin(), characters.end());
            result = std::move (characters);
        }

        FT_Done_Face (face);
    }

    FT_Done_FreeType (library);
    return result;
}

bool contains (const CharacterSet& set, juce::juce_wchar c)
{
    return std::binary_search (set.begin(), set.end(), c);
}

// A face checked by FreeType first; null when unusable or when JUCE made a face without a name.
std::pair<juce::Typeface::Ptr, CharacterSet> createCheckedTypeface (const void* data, size_t size)
{
    auto characters = readCharacterSet (data, size);

    if (! characters.has_value())
        return {};

    const std::lock_guard<std::mutex> lock (creationMutex());
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);

    if (face == nullptr || face->getName().isEmpty())
        return {};

    return { face, std::move (*characters) };
}

struct SymbolFace
{
    juce::Typeface::Ptr face;
    std::shared_ptr<const CharacterSet> characters;
};

const SymbolFace& symbolFace()
{
    static const SymbolFace instance = []
    {
        juce::MemoryBlock bytes;

        if (! juce::File (symbolFacePath).loadFileAsData (bytes))
            return SymbolFace {};

        auto [face, characters] = createCheckedTypeface (bytes.getData(), bytes.getSize());
        return SymbolFace { face, std::make_shared<const CharacterSet> (std::move (characters)) };
    }();

    return instance;
}

// A face that draws each character from the primary face when it has it, else from the symbol
// face when that one has it, else from the primary (its missing-glyph box). Both faces number
// their glyphs by character code (JUCE's FreeType faces do), so a glyph number says which face
// drew it.
class FaceWithSymbolFallback final : public juce::Typeface
{
public:
    FaceWithSymbolFallback (juce::Typeface::Ptr primaryFace, CharacterSet primaryCharacters, const SymbolFace& symbols)
        : juce::Typeface (primaryFace->getName(), primaryFace->getStyle()),
          primary (std::move (primaryFace)),
          primaryChars (std::move (primaryCharacters)),
          fallback (symbols.face),
          fallbackChars (symbols.characters)
    {
    }

    float getAscent() const override                { return primary->getAscent(); }
    float getDescent() const override               { return primary->getDescent(); }
    float getHeightToPointsFactor() const override  { return primary->getHeightToPointsFactor(); }
    bool isHinted() const override                  { return primary->isHinted(); }

    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        xOffsets.add (0.0f);
        float x = 0.0f;

        // Runs of characters drawn by the same face keep that face's own spacing and kerning.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto runStart = p;
            auto& face = faceFor (*p);

            while (! p.isEmpty() && &faceFor (*p) == &face)
                ++p;

            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            face.getGlyphPositions (juce::String (runStart, p), runGlyphs, runOffsets);

            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (runGlyphs.getUnchecked (i));
                xOffsets.add (x + runOffsets[i + 1]);
            }

            x += runOffsets.getLast();
        }
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        return faceFor ((juce::juce_wchar) glyphNumber).getOutlineForGlyph (glyphNumber, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override
    {
        return faceFor ((juce::juce_wchar) glyphNumber).getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    }

private:
    juce::Typeface& faceFor (juce::juce_wchar c) const
    {
        if (contains (primaryChars, c) || ! contains (*fallbackChars, c))
            return *primary;

        return *fallback;
    }

    juce::Typeface::Ptr primary;
    CharacterSet primaryChars;
    juce::Typeface::Ptr fallback;
    std::shared_ptr<const CharacterSet> fallbackChars;
};
} // namespace

juce::Typeface::Ptr createTypefaceFromBytes (const void* data, size_t size)
{
    auto [face, characters] = createCheckedTypeface (data, size);

    if (face == nullptr)
        return nullptr;

    const auto& symbols = symbolFace();

    if (symbols.face == nullptr)
        return face;

    return new FaceWithSymbolFallback (face, std::move (characters), symbols);
}

juce::Typeface::Ptr symbolFallbackTypeface()
{
    return symbolFace().face;
}
} // namespace quarvex::ui
