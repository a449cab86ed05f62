/*
 * Draws a one-line status bar: a top separator, the MATRIX button, the voice count, free status
 * text, the sample rate and the CPU load, each in a fixed zone. The owner pushes values in through
 * the setters, and each setter repaints only when its value changes. A click on MATRIX flips
 * matrixOpen and then calls onMatrixToggle; setMatrixOpen sets the same state from outside without
 * calling back.
 */
#include "ui/editor/StatusFooter.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ValueFormatter.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
// A load at or above this is drawn in the warning colour: 19.9 stays secondary and 20.0 turns to
// warning.
constexpr float cpuWarningPercent = 20.0f;
} // namespace

StatusFooter::FooterButton::FooterButton (const juce::String& text)
    : juce::Button (text)
{
    setButtonText (text);
    // A click only runs onClick; the toggle state is set by whoever owns the button, which for
    // MATRIX keeps it equal to matrixOpen.
    setClickingTogglesState (false);
    // Reached by Tab; a click leaves the keyboard where it was (the panel it opens gives it
    // back there when it closes).
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void StatusFooter::FooterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const bool toggled = getToggleState();
    paintChipBackground (g, getLocalBounds().toFloat(), highlighted, down, toggled, hasKeyboardFocus (false), isEnabled());

    g.setColour (toggled ? palette::accentText : palette::textSecondary);
    g.setFont (makeFont (FontRole::MicroLabel));
    g.drawText (getButtonText().toUpperCase(), getLocalBounds(), juce::Justification::centred, true);
}

StatusFooter::StatusFooter (juce::AudioProcessorValueTreeState&)
    : StatusFooter()
{
}

StatusFooter::StatusFooter()
{
    matrixButton.setTitle ("MATRIX");
    matrixButton.onClick = [this] { matrixClicked(); };
    addAndMakeVisible (matrixButton);
}

StatusFooter::~StatusFooter() = default;

void StatusFooter::matrixClicked()
{
    // The footer flips and shows its own state before telling the owner, so onMatrixToggle runs
    // with the new state already on the button.
    matrixOpen = ! matrixOpen;
    matrixButton.setToggleState (matrixOpen, juce::dontSendNotification);
    repaint();

    if (onMatrixToggle)
        onMatrixToggle();
}

void StatusFooter::setStatusText (const juce::String& text)
{
    if (text == statusText)
        return;

    statusText = text;
    repaint();
}

void StatusFooter::setMatrixOpen (bool open)
{
    // This returns early when nothing changes and never calls onMatrixToggle, so an owner that
    // syncs the footer from its own state does not loop back into itself.
    if (open == matrixOpen)
        return;

    matrixOpen = open;
    matrixButton.setToggleState (open, juce::dontSendNotification);
    repaint();
}

void StatusFooter::setVoiceCount (int count)
{
    if (count == voiceCount)
        return;

    voiceCount = count;
    repaint();
}

void StatusFooter::setSampleRate (double hz)
{
    // approximatelyEqual skips a repaint for a rate that differs only by floating-point noise;
    // setCpuLoad does the same.
    if (juce::approximatelyEqual (hz, sampleRate))
        return;

    sampleRate = hz;
    repaint();
}

void StatusFooter::setCpuLoad (float percent)
{
    if (juce::approximatelyEqual (percent, cpuLoad))
        return;

    cpuLoad = percent;
    repaint();
}

juce::String StatusFooter::formatSampleRate (double hz)
{
    // Example: 48000 gives k = 48.0, which equals its rounding and takes the whole-number path;
    // 44100 gives 44.1 and takes the one-decimal path.
    const auto k = hz / 1000.0;
    const auto rounded = std::round (k);

    if (juce::approximatelyEqual (k, rounded))
        return formatWhole (rounded) + " kHz";

    return formatFixed (k, 1) + " kHz";
}

juce::String StatusFooter::formatCpuLoad (float percent)
{
    return "CPU " + formatFixed ((double) percent, 1) + "%";
}

void StatusFooter::resized()
{
    // The button starts 16 px from the left and 2 px from the top. It is at most 88 px wide and 4
    // px shorter than the footer, and it sits inside the 96 px zone that paint leaves empty for
    // it.
    matrixButton.setBounds (16, 2, juce::jmin (juce::jmax (getWidth() - 32, 0), 88), juce::jmax (getHeight() - 4, 0));
}

void StatusFooter::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour (palette::line);
    g.fillRect (0, 0, w, juce::jmin (1, h));

    auto text = juce::Rectangle<int> (16, 1, juce::jmax (w - 32, 0), juce::jmax (h - 1, 0));
    // The zones are cut from the area inset by 16 px: 96 for the button and 104 for voices from
    // the left, then 82 for CPU and 96 for the rate from the right. Example: at width 500 the area
    // is 468 px, and 90 px remain for the status text; a narrower footer leaves it none.
    text.removeFromLeft (96); // the MATRIX button's zone
    const auto voiceZone = text.removeFromLeft (104);
    const auto cpuZone = text.removeFromRight (82);
    const auto rateZone = text.removeFromRight (96);
    const auto statusZone = text;

    g.setFont (makeFont (FontRole::MicroLabel));

    // The voice count is drawn in the hot colour only while the count is above 0.
    g.setColour (voiceCount > 0 ? palette::hot : palette::textDisabled);
    g.drawText (("VOICE " + juce::String (voiceCount)).toUpperCase(), voiceZone, juce::Justification::centredLeft, true);

    g.setColour (palette::textMuted);
    g.drawText (statusText, statusZone, juce::Justification::centredLeft, true);

    g.setColour (palette::textSecondary);
    g.drawText (formatSampleRate (sampleRate), rateZone, juce::Justification::centredRight, true);

    g.setColour (cpuLoad >= cpuWarningPercent ? palette::warning : palette::textSecondary);
    g.drawText (formatCpuLoad (cpuLoad), cpuZone, juce::Justification::centredRight, true);
}
} // namespace quarvex::ui::widgets
