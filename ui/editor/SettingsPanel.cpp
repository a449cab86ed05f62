/*
 * Builds the settings panel: a title row with a close button, then DISPLAY, PRESETS and ABOUT
 * sections, with each button reporting through an optional callback the owner sets. The scale and
 * tooltip buttons never toggle themselves; setScale and setTooltipsOn light them from the owner's
 * state, so a click only asks for a change. resized stacks the sections top to bottom in fixed
 * heights inside a 16 px inset, and paint fills the whole panel as setOpaque requires.
 */
#include "ui/editor/SettingsPanel.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

namespace quarvex::ui
{
void styleAboutLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeFont (FontRole::Caption));
    label.setColour (juce::Label::textColourId, palette::textMuted);
    label.setJustificationType (juce::Justification::topLeft);
    // Click-through, so the about lines never take the mouse.
    label.setInterceptsMouseClicks (false, false);
}
} // namespace quarvex::ui

namespace quarvex::ui::widgets
{
namespace
{
// Two distinct group ids keep the scale buttons and the tooltip pair in separate radio groups.
constexpr int scaleRadioGroup = 7331;
constexpr int tooltipsRadioGroup = 7332;

void styleHeading (juce::Label& label, const char* text)
{
    styleLabel (label, text, makeFont (FontRole::Label), palette::textSecondary);
}

// A framed text button with the pointing-hand cursor that reports its clicks.
void setUpButton (juce::TextButton& button, const juce::String& text, const juce::String& title, std::function<void()> click)
{
    button.setButtonText (text);
    button.setTitle (title);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The click handler is moved into onClick, so each button owns its callback.
    button.onClick = std::move (click);
}
} // namespace

SettingsPanel::CloseButton::CloseButton()
    : juce::TextButton (juce::String::fromUTF8 ("\xe2\x9c\x95"))
{
}

void SettingsPanel::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The background comes from the look-and-feel like the other buttons; the button's text is not
    // drawn, only two diagonal strokes.
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);

    // The text colours of the other buttons.
    g.setColour (! isEnabled() ? palette::textDisabled
                               : (highlighted || getToggleState()) ? palette::textPrimary : palette::textSecondary);

    const auto centre = getLocalBounds().toFloat().getCentre();
    constexpr float arm = 4.0f, thickness = 1.5f;
    // Two 8 px diagonals through the centre, 1.5 px thick, form the cross.
    g.drawLine (centre.x - arm, centre.y - arm, centre.x + arm, centre.y + arm, thickness);
    g.drawLine (centre.x - arm, centre.y + arm, centre.x + arm, centre.y - arm, thickness);
}

SettingsPanel::SettingsPanel()
{
    styleHeading (titleLabel, "SETTINGS");
    addAndMakeVisible (titleLabel);

    // onClose is checked at click time, so it may be set after construction.
    setUpButton (closeButton, juce::String::fromUTF8 ("\xe2\x9c\x95"), "Close settings", [this] { if (onClose) onClose(); });
    closeButton.setWantsKeyboardFocus (true);
    closeButton.setTooltip ("Close settings");
    closeButton.setHelpText ("Close the settings panel.");
    addAndMakeVisible (closeButton);

    styleHeading (displayHeading, "DISPLAY");
    addAndMakeVisible (displayHeading);

    for (size_t i = 0; i < scaleButtons.size(); ++i)
    {
        auto& button = scaleButtons[i];
        const auto scale = kScaleSteps[i];
        // The caption is the step as a rounded percentage, e.g. 1.25 gives "125".
        const auto percent = juce::String (juce::roundToInt (scale * 100.0f));

        // scale is captured by value, so each button reports its own step.
        setUpButton (button, percent, percent + "% editor scale", [this, scale] { if (onScaleChange) onScaleChange (scale); });
        button.setTooltip (percent + "% editor scale");
        button.setRadioGroupId (scaleRadioGroup);
        // Clicking does not toggle; the lit state changes only through setScale.
        button.setClickingTogglesState (false);
        addAndMakeVisible (button);
    }

    setUpButton (tooltipsOnButton, "ON", "Show tooltips", [this] { if (onTooltipsChanged) onTooltipsChanged (true); });
    setUpButton (tooltipsOffButton, "OFF", "Hide tooltips", [this] { if (onTooltipsChanged) onTooltipsChanged (false); });

    for (auto* button : { &tooltipsOnButton, &tooltipsOffButton })
    {
        button->setRadioGroupId (tooltipsRadioGroup);
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    styleHeading (presetsHeading, "PRESETS");
    addAndMakeVisible (presetsHeading);

    setUpButton (revealFolderButton, "Reveal user folder", "Reveal user preset folder", [this] { if (onRevealUserFolder) onRevealUserFolder(); });
    revealFolderButton.setWantsKeyboardFocus (true);
    revealFolderButton.setTooltip ("Reveal user preset folder");
    revealFolderButton.setHelpText ("Open the folder used for user presets.");
    addAndMakeVisible (revealFolderButton);

    styleHeading (aboutHeading, "ABOUT");
    addAndMakeVisible (aboutHeading);

    styleAboutLabel (versionLabel, aboutText());
    addAndMakeVisible (versionLabel);
    styleAboutLabel (libraryLabel, libraryText());
    addAndMakeVisible (libraryLabel);

    setOpaque (true);
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::setScale (float scale)
{
    // approximatelyEqual lets a scale computed elsewhere still match its step; a scale that
    // matches no step lights no button.
    for (size_t i = 0; i < scaleButtons.size(); ++i)
        scaleButtons[i].setToggleState (juce::approximatelyEqual (scale, kScaleSteps[i]), juce::dontSendNotification);
}

void SettingsPanel::setTooltipsOn (bool on)
{
    // Exactly one of ON and OFF is lit.
    tooltipsOnButton.setToggleState (on, juce::dontSendNotification);
    tooltipsOffButton.setToggleState (! on, juce::dontSendNotification);
}

juce::String SettingsPanel::aboutText()
{
    // JucePlugin_VersionString comes from the plug-in's build settings.
    return juce::String ("Quarvex ") + JucePlugin_VersionString;
}

juce::String SettingsPanel::libraryText()
{
    // The library actually linked, whatever version the code was written against.
    return juce::SystemStats::getJUCEVersion();
}

void SettingsPanel::resized()
{
    // Inset 16 px on every side, and never negative in a panel under 32 px.
    auto area = juce::Rectangle<int> (16, 16, juce::jmax (getWidth() - 32, 0), juce::jmax (getHeight() - 32, 0));
    const auto skip = [&area] (int amount) { area.removeFromTop (amount); };

    // Title row: the title, and the close button centred in a square cell at its right end.
    const auto titleRow = area.removeFromTop (24);
    const int cell = juce::jmin (24, titleRow.getWidth());
    // The close button is 20 x 20, centred in the 24 px cell at the row's right end; e.g. in a
    // 288-wide row starting at x 16, it sits at x 282, y 18.
    closeButton.setBounds (titleRow.getX() + (titleRow.getWidth() - cell) + (cell - 20) / 2,
                           titleRow.getY() + (titleRow.getHeight() - 20) / 2, 20, 20);
    // The title takes the row less that cell, 16 px tall and centred vertically.
    titleLabel.setBounds (titleRow.getX(), titleRow.getY() + (titleRow.getHeight() - 16) / 2, titleRow.getWidth() - cell, 16);
    skip (16);

    // DISPLAY: the four scale buttons, then ON and OFF.
    displayHeading.setBounds (area.removeFromTop (16));
    skip (8);
    auto display = area.removeFromTop (64);
    auto scaleRow = display.removeFromTop (28);
    // The row less three 4 px gaps is split into quarters, e.g. 288 gives 69 each; the last button
    // takes what remains, so rounding never leaves a gap at the right.
    const int scaleWidth = juce::jmax ((scaleRow.getWidth() - 12) / 4, 0);

    for (size_t i = 0; i < scaleButtons.size(); ++i)
    {
        scaleButtons[i].setBounds (i + 1 < scaleButtons.size() ? scaleRow.removeFromLeft (scaleWidth) : scaleRow);
        // A gap is also cut after the last button, once the row is no longer used.
        scaleRow.removeFromLeft (4);
    }

    display.removeFromTop (8);
    auto tooltipRow = display.removeFromTop (28);
    // ON and OFF split the row around a 4 px gap, e.g. 142 each in a 288-wide row.
    tooltipsOnButton.setBounds (tooltipRow.removeFromLeft (juce::jmax ((tooltipRow.getWidth() - 4) / 2, 0)));
    tooltipRow.removeFromLeft (4);
    tooltipsOffButton.setBounds (tooltipRow);
    skip (16);

    // PRESETS.
    presetsHeading.setBounds (area.removeFromTop (16));
    skip (8);
    revealFolderButton.setBounds (area.removeFromTop (28));
    skip (16);

    // ABOUT.
    aboutHeading.setBounds (area.removeFromTop (16));
    skip (8);
    versionLabel.setBounds (area.removeFromTop (16));
    // The two about lines sit directly one under the other.
    libraryLabel.setBounds (area.removeFromTop (16));
}

void SettingsPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Fills every pixel, as setOpaque (true) in the constructor promises.
    g.fillAll (palette::plotBackground);

    g.setColour (palette::modulation);
    // A 2 px modulation-coloured strip runs down the left edge and a 1 px line down the right.
    g.fillRect (0, 0, 2, h);

    g.setColour (palette::line);
    g.fillRect (w - 1, 0, 1, h);
}
} // namespace quarvex::ui::widgets
