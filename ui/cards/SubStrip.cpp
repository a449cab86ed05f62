/*
 * Builds the sub oscillator's card and the words that describe what the sub plays. The constructor
 * attaches the LEVEL knob to "subLevel", gives it a context menu with the sub's other parameters,
 * and listens to "subMode" and "subWave"; each change calls describeSub, which rebuilds the
 * caption and the tooltip and repaints only when the caption changed. resized and paint share
 * headerHeight: paint draws the title, the sine glyph and the caption in that top band, and
 * resized centres the knob in what is left below it.
 */
#include "ui/cards/SubStrip.h"

#include "core/ChoiceLists.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/cards/CardLayout.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
// The top of the content area that the title, the caption and the glyph take.
constexpr int headerHeight = 84;
// Clamped to the content height in paint, so a very short card never draws its title below its own
// content.
constexpr int titleHeight = 18;

// The glyph: one sine period, 56 px wide and 6.3 px in amplitude, 38 px below the title's top.
constexpr int glyphSegments = 23;
constexpr float glyphWidth = 56.0f;
constexpr float glyphAmplitude = 18.0f * 0.35f;
constexpr float glyphOffset = 38.0f;

// The sub mode index for phase distortion; every other index gives the fixed sine, whatever the
// wave.
constexpr int pdMode = 1;
// The wave index the tooltip treats as pwm.
constexpr int pwmWave = 8;

juce::String waveName (int wave)
{
    // Out-of-range indices are clamped, never read past the list: -1 names the first wave and a
    // too-large index names the last.
    return waveChoices[juce::jlimit (0, waveChoices.size() - 1, wave)];
}
} // namespace

juce::String subCaption (int mode, int wave)
{
    // Outside PD mode the wave is ignored, so changing it leaves the caption unchanged.
    return (mode == pdMode ? "PD " + waveName (wave) : juce::String ("Fixed sine")) + "  -1 oct";
}

juce::String subTooltip (int mode, int wave)
{
    const juce::String pitch = " sub oscillator one octave below the played note";

    if (mode != pdMode)
        return "Fixed sine" + pitch + ".";

    // The sub has no pulse width: the pwm wave plays as a plain square, whatever the DCW.
    if (juce::jlimit (0, waveChoices.size() - 1, wave) == pwmWave)
        return "Phase-distortion" + pitch + ": pwm plays as a plain square here (no pulse width; the DCW has no effect).";

    return "Phase-distortion" + pitch + ": the " + waveName (wave) + " wave at its own DCW depth (no envelope).";
}

SubStrip::SubStrip (juce::AudioProcessorValueTreeState& treeToUse)
    : tree (treeToUse)
{
    knob.setLabel ("LEVEL");
    // The submenus read and write the tree directly; the DCW one formats values as the parameter's
    // display does and types them through prompt, which the card owns.
    knob.setMenuExtender ([this] (juce::PopupMenu& menu)
    {
        hidden::addChoiceSubmenu (menu, tree, "subMode", "Sub mode");
        hidden::addChoiceSubmenu (menu, tree, "subWave", "Sub wave");
        hidden::addFloatSubmenu (menu, tree, "subDcwDepth", "Sub DCW", [] (double v) { return formatParameterValue ("subDcwDepth", v); }, prompt);
        hidden::addChoiceSubmenu (menu, tree, "subRouting", "Sub routing");
    });
    addAndMakeVisible (knob);
    attachment = attachSliderToParameter (tree, "subLevel", knob);

    // Only the two parameters the texts depend on are watched; an id missing from the tree is
    // skipped.
    for (const auto* id : { "subMode", "subWave" })
        if (auto* parameter = tree.getParameter (id))
            listeners.push_back (std::make_unique<ParameterRefreshListener> (*parameter, [this] { describeSub(); }));

    // Fills the caption and the tooltip before any change arrives, so the first paint already has
    // them.
    describeSub();
}

SubStrip::~SubStrip()
{
    // Listeners go first, so no describeSub can run while the card is being torn down, then the
    // attachment before its knob.
    listeners.clear();
    attachment.reset();
}

void SubStrip::describeSub()
{
    const int mode = matrix::getChoiceIndex (tree, "subMode");
    const int wave = matrix::getChoiceIndex (tree, "subWave");
    const auto tooltip = subTooltip (mode, wave);

    // Set only on a real change, as with the caption below, so an unchanged mode and wave cost
    // nothing.
    if (knob.getTooltip() != tooltip)
        knob.setTooltipText (tooltip);

    if (const auto newCaption = subCaption (mode, wave); newCaption != caption)
    {
        caption = newCaption;
        repaint();
    }
}

void SubStrip::resized()
{
    CardSlicer slicer (cardContentArea (getLocalBounds()));
    // The header band is cut off first; the knob is centred in the rest.
    slicer.slice (headerHeight);
    const auto size = knobComponentSize (knobSizeClass);
    knob.setBounds (centredBox (slicer.remaining(), size.width, size.height));
}

void SubStrip::paint (juce::Graphics& g)
{
    const auto content = cardContentArea (getLocalBounds());
    const int t = juce::jmin (titleHeight, content.getHeight());

    paintCardBackground (g, getLocalBounds());
    paintCardTitle (g, "SUB", content.withHeight (t));

    // Centred on the whole width: a 200 px card gives x0 = 72, and the glyph ends at 128.
    const float x0 = (float) getWidth() * 0.5f - glyphWidth * 0.5f;
    const float y0 = (float) t + glyphOffset;
    juce::Path sine;
    sine.startNewSubPath (x0, y0);

    // Starts at 1 because the path already holds phase 0; the last point, phase 1, comes back to
    // y0.
    for (int i = 1; i <= glyphSegments; ++i)
    {
        const auto phase = (float) i / (float) glyphSegments;
        // Subtracted because screen y grows downwards, so the first half of the period rises.
        sine.lineTo (x0 + glyphWidth * phase, y0 - std::sin (juce::MathConstants<float>::twoPi * phase) * glyphAmplitude);
    }

    g.setColour (palette::accent);
    g.strokePath (sine, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    paintCardText (g, FontRole::Caption, caption,
                   { content.getX(), t + 12, content.getWidth(), juce::jmin (40, content.getHeight() - t) },
                   palette::textMuted, juce::Justification::centredTop);
}
} // namespace quarvex::ui::widgets
