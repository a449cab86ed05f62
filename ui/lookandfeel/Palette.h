#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The interface's named colours and the small painters that most framed controls share.
// Stateless free functions, message thread only.
namespace quarvex::ui
{
namespace palette
{
// Surfaces.
inline const juce::Colour background     { 0xFF090A0Bu };
inline const juce::Colour panel          { 0xFF111519u };
inline const juce::Colour plotBackground { 0xFF070809u };
inline const juce::Colour controlFill    { 0xFF1A2025u };
inline const juce::Colour line           { 0xFF4D5A63u };

// Text.
inline const juce::Colour textPrimary   { 0xFFF2F4E8u };
inline const juce::Colour textSecondary { 0xFFC5CDD3u };
inline const juce::Colour textMuted     { 0xFF97A4ADu };
inline const juce::Colour textDisabled  { 0xFF5E6870u };

// Accents and signal colours.
inline const juce::Colour accent      { 0xFFC8F500u };
inline const juce::Colour accentText  { 0xFFEDFF77u };
inline const juce::Colour accentDim   { 0xFF203000u };
inline const juce::Colour focus       { 0xFFD7FF37u };
inline const juce::Colour modulation  { 0xFF55B9FFu };
inline const juce::Colour hot         { 0xFFFF3C77u };
inline const juce::Colour warning     { 0xFFFFB23Eu };
inline const juce::Colour driveColour { 0xFFFF7A1Au };

// Modulation sources.
inline const juce::Colour sourceVelocity   { 0xFFF2F4E8u };
inline const juce::Colour sourceKey        { 0xFFA8B2BEu };
inline const juce::Colour sourceModWheel   { 0xFF39D4FFu };
inline const juce::Colour sourceAftertouch { 0xFFFF6AC1u };
inline const juce::Colour sourceLfo1       { 0xFFC8F500u };
inline const juce::Colour sourceDcw1Env    { 0xFF7AB8FFu };
inline const juce::Colour sourceDcw2Env    { 0xFFB98CFFu };

// Washes and shades laid over a control (fractional alpha).
inline const juce::Colour hoverWash     { 0x12FFFFFFu }; // white, about 7 %
inline const juce::Colour accentWash    { 0x1FC7F500u }; // lime next to accent, about 12 %
inline const juce::Colour pressShade    { 0x3D000000u }; // black, about 24 %
inline const juce::Colour disabledShade { 0x66000000u }; // black, 40 %
} // namespace palette

// Background, state washes and outline of a button, chip, cell or combo box.
// Layers, bottom to top: base fill (brighter when toggled), lime wash and a 2-px top bar when
// toggled, hover wash, press shade, disabled shade, then the outline (2 px focus colour when
// focused, else 1 px line / accent; a disabled outline is the line colour at alpha 0x47).
void paintChipBackground (juce::Graphics& g, juce::Rectangle<float> area,
                          bool highlighted, bool down, bool toggled, bool focused, bool enabled);

// The rounded panel behind a section card: panel fill, 1-px line outline, corner radius 4.
void paintCardBackground (juce::Graphics& g, juce::Rectangle<int> area);

// One-call set-up of a static, click-through label (text set without notification,
// justification centred-left).
void styleLabel (juce::Label& label, const char* text, const juce::Font& font, juce::Colour colour);

// One-call set-up of an inline text editor's font and colours.
void styleTextEditor (juce::TextEditor& editor, const juce::Font& font,
                      juce::Colour background, juce::Colour outline, juce::Colour focusedOutline,
                      juce::Colour text, juce::Colour highlight);
} // namespace quarvex::ui
