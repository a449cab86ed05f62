/*
 * Shared geometry and text helpers for the cards. CardSlicer keeps the uncut area in its one
 * field, and each slice shrinks that area, so slices come out top-down in call order. The paint
 * helpers leave the Graphics' font and colour set to those of the last text drawn.
 */
#include "ui/cards/CardLayout.h"

namespace quarvex::ui::widgets
{
juce::Rectangle<int> cardContentArea (juce::Rectangle<int> localBounds, int margin)
{
    return { localBounds.getX() + margin, localBounds.getY() + margin,
             juce::jmax (0, localBounds.getWidth() - 2 * margin), juce::jmax (0, localBounds.getHeight() - 2 * margin) };
}

juce::Rectangle<int> CardSlicer::slice (int height)
{
    // With 30 px left, slice (50) returns those 30 px and leaves an empty rest; slice (-5) returns
    // a zero-height strip and cuts nothing.
    return rest.removeFromTop (juce::jlimit (0, rest.getHeight(), height));
}

juce::Rectangle<int> centredBox (juce::Rectangle<int> area, int width, int height)
{
    // An odd leftover truncates: a box 51 wide in an area 100 wide at x = 0 starts at 49 / 2 = 24,
    // one pixel further left than right.
    return { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width, height };
}

void paintCardText (juce::Graphics& g, FontRole role, const juce::String& text, juce::Rectangle<int> area,
                    juce::Colour colour, juce::Justification justification)
{
    g.setFont (makeFont (role));
    g.setColour (colour);
    g.drawText (applyRoleCase (role, text), area, justification, true);
}

void paintCardTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area,
                     juce::Justification justification, juce::Colour colour)
{
    paintCardText (g, FontRole::Heading, title, area, colour, justification);
}

bool sectionEnabled (const std::atomic<float>* enabledValue) noexcept
{
    return enabledValue == nullptr || enabledValue->load() >= 0.5f;
}

void dimWhenBypassed (bool enabled, std::initializer_list<juce::Component*> controls)
{
    for (auto* control : controls)
        if (control != nullptr)
            control->setAlpha (enabled ? 1.0f : bypassedAlpha);
}
} // namespace quarvex::ui::widgets
