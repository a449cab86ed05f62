#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace quarvex::ui
{
// The editor's scales, in ascending order: 75, 100, 125 and 150 per cent.
inline constexpr std::array<float, 4> kScaleSteps { 0.75f, 1.0f, 1.25f, 1.5f };

// One-call set-up of a row of the About section: text (set without notification), the
// Caption role's font, the muted text colour, top-left justification, click-through.
void styleAboutLabel (juce::Label& label, const juce::String& text);
} // namespace quarvex::ui

namespace quarvex::ui::widgets
{
// The panel that slides over the right of the synth canvas: the editor scale (a button per
// step of kScaleSteps), tooltips on or off, a button that opens the user preset folder, and
// the About rows. It holds no settings: its buttons only report through the callbacks, and the editor, which
// applies and stores the settings, tells it which buttons to light (setScale, setTooltipsOn).
// Message thread only.
class SettingsPanel : public juce::Component
{
public:
    // The close button: a text button whose text "✕" is its name, drawn as a cross (the
    // embedded faces have no such glyph, and a 20-px button leaves no room for text margins).
    class CloseButton : public juce::TextButton
    {
    public:
        CloseButton();

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
    };

    SettingsPanel();
    ~SettingsPanel() override;

    std::function<void (float)> onScaleChange;    // a scale button was clicked: 0.75, 1.0, 1.25 or 1.5
    std::function<void (bool)> onTooltipsChanged; // ON (true) or OFF (false) was clicked
    std::function<void()> onRevealUserFolder;     // the folder button was clicked
    std::function<void()> onClose;                // the close button was clicked

    // Lights the scale button equal to the scale (none for any other value), without notification.
    void setScale (float scale);
    // Lights ON or OFF, without notification.
    void setTooltipsOn (bool on);

    // "Quarvex " and the product version.
    static juce::String aboutText();
    // "JUCE v" and the version of the JUCE library the program is linked with.
    static juce::String libraryText();

    CloseButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getScaleButton (int index) { return scaleButtons.at ((size_t) index); }
    juce::TextButton& getTooltipsOnButton() noexcept { return tooltipsOnButton; }
    juce::TextButton& getTooltipsOffButton() noexcept { return tooltipsOffButton; }
    juce::TextButton& getRevealFolderButton() noexcept { return revealFolderButton; }
    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getDisplayHeading() const noexcept { return displayHeading; }
    const juce::Label& getPresetsHeading() const noexcept { return presetsHeading; }
    const juce::Label& getAboutHeading() const noexcept { return aboutHeading; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }
    const juce::Label& getLibraryLabel() const noexcept { return libraryLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label titleLabel;
    CloseButton closeButton;
    juce::Label displayHeading;
    std::array<juce::TextButton, 4> scaleButtons;
    juce::TextButton tooltipsOnButton;
    juce::TextButton tooltipsOffButton;
    juce::Label presetsHeading;
    juce::TextButton revealFolderButton;
    juce::Label aboutHeading;
    juce::Label versionLabel;
    juce::Label libraryLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
} // namespace quarvex::ui::widgets
