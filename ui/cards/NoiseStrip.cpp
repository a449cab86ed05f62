/*
 * Builds the noise card: an optional colour toggle, present only when the tree holds a choice
 * parameter for it, and the LEVEL knob. The knob's context menu adds a noise routing submenu that
 * uses the card's value prompt. resized and paint share the header arithmetic: paint draws the
 * title and the Type caption, and resized starts the toggle just below where that caption ends.
 */
#include "ui/cards/NoiseStrip.h"

#include "ui/widgets/ValueFormatter.h"
#include "ui/cards/CardLayout.h"

namespace quarvex::ui::widgets
{
namespace
{
// The title row and, under it, the "Type" caption (16 px from the title's top edge, 16 high),
// so that the toggle below starts under the caption instead of covering it.
constexpr int titleHeight = 18;
constexpr int captionOffset = 16;
constexpr int captionHeight = 16;
// paint places the caption at y = t + captionOffset in card coordinates, so its bottom edge lies
// 18 + 16 + 16 = 50 px from the card's top. Subtracting cardMargin (12) gives 38 px below the
// content top, so the toggle slice starts exactly at the caption's bottom edge.
constexpr int headerHeight = titleHeight + captionOffset + captionHeight - cardMargin;
constexpr int toggleSliceHeight = 40;
// An inset of 4 px at the top and the bottom leaves 32 of the slice's 40 px for the toggle.
constexpr int toggleInset = 4;
constexpr int knobGap = 8;
} // namespace

NoiseStrip::NoiseStrip (juce::AudioProcessorValueTreeState& treeToUse)
    : tree (treeToUse)
{
    if (auto* colour = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("noiseColour")))
    {
        colourToggle = std::make_unique<SegToggle> (*colour, juce::StringArray { "WHITE", "PINK", "BROWN" });
        colourToggle->setGap (4);
        addAndMakeVisible (*colourToggle);
    }

    knob.setLabel ("LEVEL");
    knob.setTooltipText ("Noise source level into the filter and amp envelope.");
    knob.setMenuExtender ([this] (juce::PopupMenu& menu)
    {
        // The submenu shows the routing through the shared parameter formatter for noiseRouting.
        hidden::addFloatSubmenu (menu, tree, "noiseRouting", "Noise routing", [] (double v) { return formatParameterValue ("noiseRouting", v); }, prompt);
    });
    addAndMakeVisible (knob);
    attachment = attachSliderToParameter (tree, "noiseLevel", knob);
}

NoiseStrip::~NoiseStrip()
{
    attachment.reset();
}

void NoiseStrip::resized()
{
    CardSlicer slicer (cardContentArea (getLocalBounds()));
    slicer.slice (headerHeight);
    const auto toggleSlice = slicer.slice (toggleSliceHeight);

    if (colourToggle != nullptr)
        colourToggle->setBounds (toggleSlice.getX(), toggleSlice.getY() + toggleInset, toggleSlice.getWidth(),
                                 juce::jmax (0, toggleSlice.getHeight() - 2 * toggleInset));

    slicer.gap (knobGap);
    const auto size = knobComponentSize (knobSizeClass);
    knob.setBounds (centredBox (slicer.remaining(), size.width, size.height));
}

void NoiseStrip::paint (juce::Graphics& g)
{
    const auto content = cardContentArea (getLocalBounds());
    const int t = juce::jmin (titleHeight, content.getHeight());

    paintCardBackground (g, getLocalBounds());
    paintCardTitle (g, "NOISE", content.withHeight (t));
    paintCardText (g, FontRole::Caption, "Type", { content.getX(), t + captionOffset, content.getWidth(), captionHeight },
                   palette::textMuted, juce::Justification::centredLeft);
}
} // namespace quarvex::ui::widgets
