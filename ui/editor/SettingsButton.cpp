/*
 * Paints the header's settings gear. paintHeaderButtonChip draws the chip background, and the
 * colour it returns then draws a ring, a hub and eight teeth.
 */
#include "ui/editor/SettingsButton.h"

#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace quarvex::ui
{
juce::Colour paintHeaderButtonChip (juce::Graphics& g, juce::Button& button, bool highlighted, bool down)
{
    const bool enabled = button.isEnabled(); // false when a parent is disabled too
    paintChipBackground (g, button.getLocalBounds().toFloat(), highlighted, down, false, button.hasKeyboardFocus (false), enabled);

    // The returned colour is what the caller strokes its glyph with; the disabled colour wins over
    // hover.
    if (! enabled)
        return palette::textDisabled;

    return highlighted ? palette::textPrimary : palette::textSecondary;
}

SettingsButton::SettingsButton()
    : juce::Button ("settings")
{
    // 28 px square, matching the gear zone the header lays out.
    setSize (28, 28);
    // Reached by Tab; a click leaves the keyboard where it was (the panel gives it back there).
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Settings");
    setTooltip ("Settings");
}

void SettingsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (paintHeaderButtonChip (g, *this, highlighted, down));

    const float cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    g.drawEllipse (cx - 5.0f, cy - 5.0f, 10.0f, 10.0f, 1.4f);
    g.fillEllipse (cx - 1.5f, cy - 1.5f, 3.0f, 3.0f);

    // Eight teeth at 45° steps, each a radial stroke from radius 8 to 10.4, outside the radius-5
    // ring.
    for (int i = 0; i < 8; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::twoPi / 8.0f;
        const float c = std::cos (a), s = std::sin (a);
        g.drawLine (cx + 8.0f * c, cy + 8.0f * s, cx + 10.4f * c, cy + 10.4f * s, 1.3f);
    }
}
} // namespace quarvex::ui
