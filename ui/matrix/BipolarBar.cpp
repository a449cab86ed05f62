/*
 * Draws the bar on each paint from its clamped value and track width: the track, the fill from the
 * centre, the centre mark, then the read-out to the right of the track. Each setter stores its
 * value and repaints. percentText is static, so other code can format a value without a bar.
 */
#include "ui/matrix/BipolarBar.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ValueFormatter.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
constexpr float trackHeight = 6.0f;
constexpr float trackCorner = 1.0f;
constexpr float markHeight = 10.0f;
constexpr int textGap = 8;
constexpr int textWidth = 56;
} // namespace

BipolarBar::BipolarBar()
{
    setSize (280, 15);
}

void BipolarBar::setValue (float newValue)
{
    value = juce::jlimit (-1.0f, 1.0f, newValue);
    repaint();
}

void BipolarBar::setTrackWidth (int width)
{
    trackWidth = width;
    repaint();
}

juce::String BipolarBar::percentText (float v)
{
    // Never a signed zero.
    const auto p = wholePerCent (juce::jlimit (-1.0f, 1.0f, v));

    if (p == 0)
        return "0 %";

    return (p > 0 ? "+" : "-") + juce::String (std::abs (p)) + " %";
}

void BipolarBar::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The track is clamped to the component's width and is never negative.
    const int t = juce::jmax (0, juce::jmin (w, trackWidth));
    const float trackY = ((float) h - trackHeight) / 2.0f;
    const float c = (float) t / 2.0f;

    g.setColour (palette::line);
    g.fillRoundedRectangle (0.0f, trackY, (float) t, trackHeight, trackCorner);

    // Each unit of value fills half the track: 0.5 on a 216-px track fills 54 px to the right of
    // the centre at 108.
    const float length = std::abs (value) * (float) t / 2.0f;

    if (length > 0.0f)
    {
        g.setColour (palette::accent);
        g.fillRoundedRectangle (value >= 0.0f ? c : c - length, trackY, length, trackHeight, trackCorner);
    }

    g.setColour (palette::textMuted);
    g.fillRect (c - 0.5f, (float) h / 2.0f - markHeight / 2.0f, 1.0f, markHeight);

    if (! showText)
        return;

    // The text starts 8 px after the track, or at the right edge when there is less room. On the
    // default 280-px bar with its 216-px track, the text starts at 224 and is 56 px wide.
    const int textX = t + juce::jmin (textGap, w - t);
    const int textW = juce::jmin (w - textX, textWidth);

    g.setFont (makeFont (FontRole::Value));
    g.setColour (palette::textPrimary);
    g.drawText (percentText (value), textX, 0, textW, h, juce::Justification::centredLeft, true);
}
} // namespace quarvex::ui::widgets
