/*
 * Builds the detune card: one knob attached to the cents parameter, with the detune mode and the
 * Hz detune reachable only through the knob's context menu. A faint line is painted down the
 * card's centre. resized and paint both derive the content area from the same narrow margin, so
 * the title and the knob below it stay aligned.
 */
#include "ui/cards/DetuneBar.h"

#include "ui/widgets/ValueFormatter.h"
#include "ui/cards/CardLayout.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
constexpr int headerHeight = 20;
constexpr int headerGap = 16;
constexpr int lineTop = 28;

// The value rounded to whole cents (halves to the even neighbour), "+" before a positive number
// and an ASCII "-" before a negative one.
juce::String centsText (double cents)
{
    // nearbyint uses the current rounding mode, by default to nearest with ties to even, so 2.5
    // gives 2 and 3.5 gives 4. Zero gets no sign.
    const auto n = std::nearbyint (cents);
    return (n > 0.0 ? "+" : "") + withAsciiMinus (formatWhole (n)) + " ct";
}

// Also the text the Hz detune prompt starts with: an ASCII "-", as the value is typed.
juce::String hertzText (double hz)
{
    return withAsciiMinus (formatFixed (hz, 2)) + " Hz";
}
} // namespace

DetuneBar::DetuneBar (juce::AudioProcessorValueTreeState& treeToUse)
    : tree (treeToUse)
{
    knob.setLabel ("DETUNE");
    knob.setValueFormatter (&centsText);
    knob.setTooltipText ("Oscillator 2 pitch offset relative to oscillator 1.");
    knob.setMenuExtender ([this] (juce::PopupMenu& menu)
    {
        hidden::addChoiceSubmenu (menu, tree, "detuneMode", "Detune mode");
        hidden::addFloatSubmenu (menu, tree, "osc2DetuneHz", "Hz detune", &hertzText, prompt);
    });
    addAndMakeVisible (knob);
    attachment = attachSliderToParameter (tree, "osc2Detune", knob);
}

DetuneBar::~DetuneBar()
{
    attachment.reset();
}

void DetuneBar::resized()
{
    const auto content = cardContentArea (getLocalBounds(), narrowCardMargin);
    CardSlicer slicer (content);
    slicer.slice (headerHeight);
    slicer.gap (headerGap);
    const auto size = knobComponentSize (knobSizeClass);
    knob.setBounds (centredBox (slicer.remaining(), size.width, size.height));
}

void DetuneBar::paint (juce::Graphics& g)
{
    const auto content = cardContentArea (getLocalBounds(), narrowCardMargin);
    paintCardBackground (g, getLocalBounds());
    paintCardTitle (g, "DETUNE", content.withHeight (juce::jmin (headerHeight, content.getHeight())),
                    juce::Justification::centred);

    const int w = getWidth();
    g.setColour (palette::line.withAlpha ((juce::uint8) 102));
    // For width 101 the line starts at x = 49 and is 3 wide, so it spans 49 to 52 around the
    // centre 50.5; for width 100 it is 2 wide, spanning 49 to 51 around 50. It runs from 28 px
    // below the top to 28 px above the bottom, and has zero height on a card under 56 px tall.
    g.fillRoundedRectangle ((float) (w / 2 - 1), (float) lineTop, w % 2 == 0 ? 2.0f : 3.0f,
                            (float) juce::jmax (0, getHeight() - 2 * lineTop), 1.0f);
}
} // namespace quarvex::ui::widgets
