/*
 * Paints a button filled with the accent colour. Its shade shows the hover and pressed states, and
 * its outline changes to the focus colour with a wider stroke while it holds keyboard focus. The
 * button text is drawn in capitals in the Heading font.
 */
#include "ui/views/AccentButton.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui::views
{
AccentButton::AccentButton (const juce::String& text)
    : juce::Button (text)
{
    setButtonText (text);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (text);
}

void AccentButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Pressed darkens the fill by 0.15 and hover brightens it by 0.05; pressed wins when both are
    // set.
    const auto fill = down ? palette::accent.darker (0.15f)
                           : highlighted ? palette::accent.brighter (0.05f) : palette::accent;

    g.setColour (fill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    // The half-pixel inset puts the stroke on whole pixels; the clamp keeps a zero-sized button
    // from getting a negative rectangle.
    const juce::Rectangle<float> outline { 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) };

    // The focus ring is 2 px wide, against 1.5 px for the plain accent edge.
    if (hasKeyboardFocus (false))
    {
        g.setColour (palette::focus);
        g.drawRoundedRectangle (outline, 2.0f, 2.0f);
    }
    else
    {
        g.setColour (palette::accent);
        g.drawRoundedRectangle (outline, 2.0f, 1.5f);
    }

    // The text takes the background colour so it reads on the accent fill; while disabled it takes
    // the disabled text colour.
    g.setColour (isEnabled() ? palette::background : palette::textDisabled);
    g.setFont (makeFont (FontRole::Heading));
    g.drawText (getButtonText().toUpperCase(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace quarvex::ui::views
