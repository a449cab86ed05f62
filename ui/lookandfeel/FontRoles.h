#pragma once

#include <juce_graphics/juce_graphics.h>

// Text roles: no component picks a typeface, size or letter spacing of its own; it names a
// role, and makeFont turns the role's record into a font on one of the embedded faces.
namespace quarvex::ui
{
// The six embedded faces, by their index.
enum class EmbeddedTypeface
{
    Regular = 0,
    Italic = 1,
    SemiBold = 2,
    Bold = 3,
    WideRegular = 4,
    WideBold = 5
};

enum class FontRole
{
    Wordmark = 0,
    DialogTitle = 1,
    Heading = 2,
    Body = 3,
    Caption = 4,
    Value = 5,
    Label = 6,
    MicroLabel = 7,
    ChipLabel = 8,
    Display = 9
};

struct FontSpec
{
    EmbeddedTypeface typeface;
    const char* family; // fallback family, used only when the face cannot be created
    const char* style;  // fallback style
    float height;       // JUCE font height (ascent + descent), not a point size
    float tracking;     // extra pixels after each character at this height; 0 for none
    bool upperCase;     // texts in this role are shown in capitals
};

// The role's record; index 3 and any index outside 0..9 give the Body record.
const FontSpec& fontSpecForRole (FontRole role);
const FontSpec& fontSpecForRole (int roleIndex);

// The embedded face, created on first use and cached for the life of the process (safe when
// two threads ask first at once); null for an index outside 0..5 or when creation failed.
juce::Typeface::Ptr embeddedTypeface (EmbeddedTypeface face);
juce::Typeface::Ptr embeddedTypeface (int faceIndex);

// The role's font on its embedded face, or on its fallback family when the face is missing.
juce::Font makeFont (const FontSpec& spec);
juce::Font makeFont (FontRole role);

// The same on a given face; a null face gives the record's fallback family and style.
juce::Font makeFont (const FontSpec& spec, juce::Typeface::Ptr face);

// The text in capitals when the role shows capitals, else unchanged.
juce::String applyRoleCase (FontRole role, const juce::String& text);

// The width of the text drawn in the role's font (in capitals when the role shows capitals),
// raised to the next whole pixel; 0 for an empty text. Controls size themselves by it.
int roleTextWidth (FontRole role, const juce::String& text);
} // namespace quarvex::ui
