#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui
{
// Gives JUCE's stock widgets (text buttons, combo boxes, labels, pop-up menus, alert windows,
// the slider value pop-up) the chip look and the font roles. Keeps LookAndFeel_V4's colour
// scheme and sets no colour ids of its own.
//
// Constructing one also makes the embedded regular face the default sans-serif typeface, of
// this look-and-feel and of the process's default one: JUCE 7 resolves fonts that name no
// typeface of their own (a label's default font, tooltips, window title bars) through the
// default look-and-feel only, so text never depends on the fonts installed on the machine.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    // juce::Button::LookAndFeelMethods
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // juce::Label::LookAndFeelMethods
    juce::Font getLabelFont (juce::Label&) override;

    // juce::Slider::LookAndFeelMethods
    juce::Font getSliderPopupFont (juce::Slider&) override;

    // juce::AlertWindow::LookAndFeelMethods
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    // The box and the text as LookAndFeel_V4 draws them, the icon (warning, question, info) in
    // the column that the alert window leaves for it left of the text: inside the box and clear
    // of the text, where V4 draws it partly outside the box and under the text.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    // juce::PopupMenu::LookAndFeelMethods
    juce::Font getPopupMenuFont() override;

    // juce::ComboBox::LookAndFeelMethods
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
} // namespace quarvex::ui
