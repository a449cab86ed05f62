#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// Typefaces made from font files in memory, the one place that knows how this platform's
// JUCE (7, FreeType on Linux) creates them.
//
// JUCE 7 dereferences a null FreeType face when it is handed bytes FreeType cannot open, and
// draws its own "missing glyph" box for characters a face lacks instead of asking another
// face. So bytes are checked before JUCE sees them, and a face is paired with a symbol face
// that supplies the characters it does not have.
namespace quarvex::ui
{
// A typeface for an OpenType or TrueType file image, or null when the bytes are not a usable
// font: no data, too short, no sfnt signature ("OTTO", 0x00010000 or "true"), not readable as
// a scalable face with a Unicode character map, or a face without a family name. Characters
// the face lacks come from `symbolFallbackTypeface` when that one has them.
juce::Typeface::Ptr createTypefaceFromBytes (const void* data, size_t size);

// The face that supplies characters the embedded faces lack (DejaVu Sans from Debian's
// fonts-dejavu-core), created once; null when it is not installed.
juce::Typeface::Ptr symbolFallbackTypeface();
} // namespace quarvex::ui
