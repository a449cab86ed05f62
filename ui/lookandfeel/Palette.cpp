/*
 * Implements the shared painters and the one-call set-up helpers declared with the palette.
 * paintChipBackground stacks translucent layers on one rounded base, and its focus branch returns
 * early, so the focus ring takes the place of the normal outline. Both painters stroke their
 * outlines on a rectangle half a pixel in (outlineRect), so a 1-px stroke on a whole-pixel area
 * covers exactly the edge pixels.
 */
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui
{
namespace
{
constexpr float chipCorner = 2.0f;
constexpr float cardCorner = 4.0f;

// The rectangle an outline of any thickness is centred on: half a pixel in from the area's edges.
juce::Rectangle<float> outlineRect (juce::Rectangle<float> area)
{
    // Width and height shrink by one pixel but never below zero: a 20 x 10 area at 0,0 gives 19 x
    // 9 at 0.5,0.5.
    return { area.getX() + 0.5f, area.getY() + 0.5f,
             juce::jmax (area.getWidth() - 1.0f, 0.0f), juce::jmax (area.getHeight() - 1.0f, 0.0f) };
}
} // namespace

void paintChipBackground (juce::Graphics& g, juce::Rectangle<float> area,
                          bool highlighted, bool down, bool toggled, bool focused, bool enabled)
{
    // Every layer after the base is translucent, so the order of the steps below decides what
    // shows.
    g.setColour (toggled ? palette::controlFill.brighter (0.08f) : palette::controlFill);
    g.fillRoundedRectangle (area, chipCorner);

    if (toggled)
    {
        g.setColour (palette::accentWash);
        g.fillRoundedRectangle (area, chipCorner);
        g.setColour (palette::accentDim);
        // The bar spans the full width at the top and has square corners, drawn over the rounded
        // base.
        g.fillRect (area.withHeight (2.0f));
    }

    if (highlighted)
    {
        g.setColour (palette::hoverWash);
        g.fillRoundedRectangle (area, chipCorner);
    }

    if (down)
    {
        g.setColour (palette::pressShade);
        g.fillRoundedRectangle (area, chipCorner);
    }

    if (! enabled)
    {
        // The disabled shade goes over any hover or press wash passed in, dimming those along with
        // the rest.
        g.setColour (palette::disabledShade);
        g.fillRoundedRectangle (area, chipCorner);
    }

    if (focused)
    {
        g.setColour (palette::focus);
        g.drawRoundedRectangle (outlineRect (area), chipCorner, 2.0f);
        // Focus overrides every other outline state, disabled included. The 2-px ring, centred
        // half a pixel in, covers from the outer edge to 1.5 px inside.
        return;
    }

    // The outline colour is chosen in order: disabled first, then toggled, then the plain line
    // colour.
    if (! enabled)
        g.setColour (palette::line.withAlpha ((juce::uint8) 0x47));
    else if (toggled)
        g.setColour (palette::accent.withAlpha ((juce::uint8) 0x8C));
    else
        g.setColour (palette::line);

    g.drawRoundedRectangle (outlineRect (area), chipCorner, 1.0f);
}

void paintCardBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto r = area.toFloat();
    g.setColour (palette::panel);
    g.fillRoundedRectangle (r, cardCorner);
    g.setColour (palette::line);
    g.drawRoundedRectangle (outlineRect (r), cardCorner, 1.0f);
}

void styleLabel (juce::Label& label, const char* text, const juce::Font& font, juce::Colour colour)
{
    // A null text gives an empty label; the bytes are read as UTF-8.
    label.setText (juce::String::fromUTF8 (text != nullptr ? text : ""), juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centredLeft);
    // Clicks pass through to whatever lies underneath.
    label.setInterceptsMouseClicks (false, false);
}

void styleTextEditor (juce::TextEditor& editor, const juce::Font& font,
                      juce::Colour background, juce::Colour outline, juce::Colour focusedOutline,
                      juce::Colour text, juce::Colour highlight)
{
    // Also restyles text that is already there, so the call order with setText does not matter.
    editor.applyFontToAllText (font);
    editor.setColour (juce::TextEditor::backgroundColourId, background);
    editor.setColour (juce::TextEditor::textColourId, text);
    editor.setColour (juce::TextEditor::highlightColourId, highlight);
    // Selected text keeps the normal text colour over the highlight.
    editor.setColour (juce::TextEditor::highlightedTextColourId, text);
    editor.setColour (juce::TextEditor::outlineColourId, outline);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, focusedOutline);
    // The caret takes the focused outline colour.
    editor.setColour (juce::CaretComponent::caretColourId, focusedOutline);
}
} // namespace quarvex::ui
