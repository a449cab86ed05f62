/*
 * Paints a button on the chip background and routes its keys through browserButtonKeyPressed. Its
 * text is drawn in capitals in the Label font, in a colour that follows the enabled and
 * highlighted states.
 */
#include "ui/views/HairBorderButton.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/views/BrowserButtonKeys.h"

namespace quarvex::ui::views
{
HairBorderButton::HairBorderButton (const juce::String& text)
    : juce::Button (text)
{
    setButtonText (text);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (text);
}

bool HairBorderButton::keyPressed (const juce::KeyPress& key)
{
    // Space is handled there; Return and other keys return false so the browser gets them.
    return browserButtonKeyPressed (*this, key);
}

void HairBorderButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool enabled = isEnabled();
    // The background shows hover, press, focus and the disabled state.
    paintChipBackground (g, getLocalBounds().toFloat(), highlighted, down, false, hasKeyboardFocus (false), enabled);

    // Disabled text takes the disabled colour, hovered text the primary colour, and otherwise the
    // secondary colour.
    g.setColour (! enabled ? palette::textDisabled : highlighted ? palette::textPrimary : palette::textSecondary);
    g.setFont (makeFont (FontRole::Label));
    // Kept clear of the outline: a text that would touch it is narrowed a little, then shortened.
    g.drawFittedText (getButtonText().toUpperCase(), getLocalBounds().reduced (4, 0), juce::Justification::centred, 1, 0.85f);
}
} // namespace quarvex::ui::views
