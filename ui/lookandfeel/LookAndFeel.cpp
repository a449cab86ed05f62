/*
 * Implements the look-and-feel's overrides. Button and combo-box backgrounds go through
 * paintChipBackground. Fonts come from font roles through makeFont, except that labels keep their
 * own. Alert boxes draw their icon inside the box. The constructor installs the embedded regular
 * face as the default sans-serif typeface of this object, and of the process default when that is
 * another object; it changes nothing when the face could not be created. drawButtonText takes its
 * font from getTextButtonFont and positionComboBoxText from getComboBoxFont, so changing either
 * getter also changes the drawn text.
 */
#include "ui/lookandfeel/LookAndFeel.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui
{
LookAndFeel::LookAndFeel()
{
    if (auto regular = embeddedTypeface (EmbeddedTypeface::Regular))
    {
        setDefaultSansSerifTypeface (regular);

        auto& processDefault = juce::LookAndFeel::getDefaultLookAndFeel();

        // The check skips a second call when this object is itself the process default.
        if (&processDefault != this)
            processDefault.setDefaultSansSerifTypeface (regular);
    }
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The colour argument is ignored: the chip painter picks palette colours from hover, press,
    // toggle state, the button's own keyboard focus (not a child's) and enabled state.
    paintChipBackground (g, button.getLocalBounds().toFloat(),
                         shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                         button.getToggleState(), button.hasKeyboardFocus (false), button.isEnabled());
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto text = button.getButtonText();
    const auto length = text.length(); // code points
    // Length counts code points. "LFO" or "OK" counts as capitals, and so does a digit-only "123",
    // since it equals its upper case; "Save" and "LFOSYNC" (seven code points) do not.
    const bool capitals = length <= 5 && text == text.toUpperCase();
    // Label is used for buttons under 25 px, all-capital texts of up to five code points, or texts
    // of at most two; otherwise Body. For example, "Save" on a 28-px button gets Body, and "LFO"
    // gets Label at any height.
    const auto role = (buttonHeight < 25 || capitals || length <= 2) ? FontRole::Label : FontRole::Body;

    auto font = makeFont (role);

    // Below 20 px the font is 8 px shorter than the button but never under 8 px: a 16-px button
    // gets 8, a 19-px one gets 11.
    if (buttonHeight < 20)
        font.setHeight ((float) juce::jmax (buttonHeight - 8, 8));

    return font;
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    // Toggled or hovered text is primary, other text secondary, and being disabled overrides both.
    auto colour = (button.getToggleState() || shouldDrawButtonAsHighlighted) ? palette::textPrimary : palette::textSecondary;

    if (! button.isEnabled())
        colour = palette::textDisabled;

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));

    const auto w = button.getWidth(), h = button.getHeight();
    // Text is inset 8 px on each side and fitted on one line; a button narrower than 16 px gets a
    // zero-width area rather than a negative one.
    g.drawFittedText (button.getButtonText(), juce::Rectangle<int> (8, 0, juce::jmax (w - 16, 0), juce::jmax (h, 0)),
                      juce::Justification::centred, 1);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Labels keep whatever font their owners gave them instead of being switched to a role font.
    return label.getFont();
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return makeFont (FontRole::Value);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return makeFont (FontRole::DialogTitle);
}

juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return makeFont (FontRole::Body);
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // The alert window lays its text out this far right of the box's edge when it has an icon,
    // and the text starts this far down.
    constexpr int iconColumn = 80, textTop = 30;
    constexpr float cornerSize = 4.0f;

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The 2-px stroke is centred on the component's edge. The fill, one pixel in, then covers the
    // stroke's inner half, leaving a 1-px visible outline.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    // The icon and the text drawn after this point are clipped to the inset box.
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    const auto type = alert.getAlertType();
    // This is the top of the button row: the inset box's bottom minus the button height and a
    // 20-px margin.
    const int buttonsTop = bounds.getBottom() - getAlertWindowButtonHeight() - 20;
    int iconSpace = 0;

    // The text shifts right by the icon column only when there is an icon; with NoIcon it starts
    // at the box's left edge.
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        iconSpace = iconColumn;

        // A square centred in the column, level with the first line of the text, kept clear of
        // the text by a quarter of the column and of the buttons below.
        const int size = juce::jmin (iconColumn / 2, buttonsTop - textTop);

        // The square is at most half the column (40 px) and is skipped when less than 12 px is
        // left between the text top and the button row. For example, a button row at y 151 gives
        // min (40, 121) = 40.
        if (size >= 12)
        {
            // This centres the square in the 80-px column: a 40-px square starts 20 px right of
            // the box's left edge.
            const juce::Rectangle<float> area ((float) (bounds.getX() + (iconColumn - size) / 2), (float) textTop, (float) size, (float) size);
            const bool warning = type == juce::MessageBoxIconType::WarningIcon;
            juce::Path icon;

            if (warning)
                icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            else
                icon.addEllipse (area);

            // The mark is cut out of the shape.
            const auto mark = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
            // For the triangle, the mark sits in the lower 70 %, where the shape is wide enough to
            // hold it.
            const auto markArea = warning ? area.withTrimmedTop (area.getHeight() * 0.3f) : area;
            juce::GlyphArrangement glyphs;
            // The mark is 55 % of the square's height in the triangle and 65 % in the circle.
            glyphs.addFittedText (makeFont (FontRole::DialogTitle).withHeight (area.getHeight() * (warning ? 0.55f : 0.65f)), mark,
                                  markArea.getX(), markArea.getY(), markArea.getWidth(), markArea.getHeight(),
                                  juce::Justification::centred, 1);
            glyphs.createPath (icon);
            // Even-odd winding is what makes the glyph's overlap with the shape a hole rather than
            // part of the fill.
            icon.setUsingNonZeroWinding (false);

            // Warning uses the warning colour, info the modulation blue, and any other type (the
            // question icon) the accent.
            g.setColour (warning ? palette::warning : type == juce::MessageBoxIconType::InfoIcon ? palette::modulation : palette::accent);
            g.fillPath (icon);
        }
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text area's height is the inset box height less the button height and the 20-px margin.
    textLayout.draw (g, juce::Rectangle<int> (bounds.getX() + iconSpace, textTop, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

juce::Font LookAndFeel::getAlertWindowFont()
{
    return makeFont (FontRole::Body);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return makeFont (FontRole::Body);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                int, int, int, int, juce::ComboBox& box)
{
    const auto enabled = box.isEnabled();
    // A combo box is never drawn toggled, and hover here includes dragging.
    paintChipBackground (g, juce::Rectangle<int> (0, 0, width, height).toFloat(),
                         box.isMouseOverOrDragging (false), isButtonDown, false,
                         box.hasKeyboardFocus (false), enabled);

    // This draws an 8 x 4 px downward chevron, centred vertically, with its tip 14 px from the
    // right edge; positionComboBoxText stops the text 22 px from that edge, so the two do not
    // overlap.
    const auto w = (float) width, midY = (float) height * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (w - 18.0f, midY - 2.0f);
    chevron.lineTo (w - 14.0f, midY + 2.0f);
    chevron.lineTo (w - 10.0f, midY - 2.0f);

    g.setColour (enabled ? palette::textSecondary : palette::textDisabled);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (FontRole::Value);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts 8 px from the left and 1 px from the top and bottom, and ends 22 px before
    // the right edge, leaving room for the chevron.
    label.setBounds (8, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace quarvex::ui
