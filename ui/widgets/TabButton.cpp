/*
 * Paints a toggle button as a chip: the shared chip background reflects hover, press, toggle,
 * focus and enabled state, then the label is drawn in capitals and centred.
 */
#include "ui/widgets/TabButton.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui::widgets
{
TabButton::TabButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
    setSize (96, 56);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (name);
}

void TabButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool on = getToggleState();
    const bool enabled = isEnabled();

    paintChipBackground (g, getLocalBounds().toFloat(), highlighted, down, on, hasKeyboardFocus (false), enabled);

    // Disabled wins; otherwise a hovered or on button reads primary, and an idle off button reads
    // secondary.
    g.setColour (! enabled ? palette::textDisabled
                           : (highlighted || on) ? palette::textPrimary : palette::textSecondary);
    g.setFont (makeFont (FontRole::Heading));
    g.drawText (getButtonText().toUpperCase(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace quarvex::ui::widgets
