/*
 * Draws and drives the favourite star: a toggle button whose painting reads its toggle, enabled,
 * hover and focus state each time. The star shape is rebuilt from the component size on every
 * paint.
 */
#include "ui/views/StarButton.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/views/BrowserButtonKeys.h"

namespace quarvex::ui::views
{
StarButton::StarButton()
    : juce::Button ("favourite")
{
    setClickingTogglesState (true);
    // Taking keyboard focus lets keyPressed receive keys, and lets the chip be drawn in its
    // focused state.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Favourite preset");
}

juce::Path StarButton::starPath (float width, float height)
{
    const float cx = width / 2.0f, cy = height / 2.0f;
    juce::Path star;

    // Ten corners, alternating outer and inner radius; corner 0 points straight up.
    for (int k = 0; k < 10; ++k)
    {
        const float radius = (k % 2 == 0) ? 10.0f : 4.0f;
        // The angle is (k/5 - 1/2) π, so k 0 gives -π/2, which points up because screen y grows
        // downward. Each step turns 36°, so even k land on the five outer points 72° apart, and k
        // 1 sits at -54° on the inner radius.
        const float angle = (0.2f * (float) k - 0.5f) * juce::MathConstants<float>::pi;
        // The size sets only the centre, and the radii are fixed: in a 24 x 24 area the top point
        // is at (12, 2) and the lowest outer points are near y 20.1.
        const juce::Point<float> corner { cx + radius * std::cos (angle), cy + radius * std::sin (angle) };

        if (k == 0)
            star.startNewSubPath (corner);
        else
            star.lineTo (corner);
    }

    star.closeSubPath();
    return star;
}

bool StarButton::keyPressed (const juce::KeyPress& key)
{
    return browserButtonKeyPressed (*this, key);
}

void StarButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool toggled = getToggleState();
    const bool enabled = isEnabled();

    paintChipBackground (g, getLocalBounds().toFloat(), highlighted, down, toggled, hasKeyboardFocus (false), enabled);

    // The colour is chosen by precedence: disabled first, then toggled, then hovered.
    g.setColour (! enabled ? palette::textDisabled
                           : toggled ? palette::accent
                                     : highlighted ? palette::textPrimary : palette::textSecondary);

    const auto star = starPath ((float) getWidth(), (float) getHeight());

    // A toggled star is filled; otherwise it is stroked with a 1 px outline whose mitered corners
    // keep the points sharp.
    if (toggled)
        g.fillPath (star);
    else
        g.strokePath (star, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace quarvex::ui::views
