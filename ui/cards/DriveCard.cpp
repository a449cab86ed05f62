/*
 * Builds the drive card and keeps its look in step with the drive's enable parameter. The
 * constructor creates the curve toggle only when the tree holds a choice parameter for it, and it
 * attaches and wires the AMOUNT knob. It then calls timerCallback once, so the dimming matches the
 * parameter before the first tick. timerCallback compares the raw parameter with the cached
 * enabled flag, and paint reads that same flag for the accent bar and the BYPASSED text.
 */
#include "ui/cards/DriveCard.h"

#include "ui/matrix/KnobWiring.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/cards/CardLayout.h"

namespace quarvex::ui::widgets
{
namespace
{
const char* const title = "DRIVE";
constexpr int driveDestination = 2;

constexpr int headerHeight = 28;
constexpr int titleWidth = 70;
constexpr int chipMinWidth = 52;
constexpr int chipHeight = 20;
constexpr int toggleGap = 8;
constexpr int toggleSliceHeight = 32;
constexpr int knobGap = 16;
constexpr int textGap = 8;

juce::String decibelText (double db)
{
    return formatFixed (db, 1) + " dB";
}
} // namespace

DriveCard::DriveCard (juce::AudioProcessorValueTreeState& treeToUse, QuarvexAudioProcessor& processor)
    : tree (treeToUse),
      enableChip (treeToUse, "driveEnabled", "ON"),
      enabledValue (treeToUse.getRawParameterValue ("driveEnabled"))
{
    if (auto* mode = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("driveMode")))
    {
        curveToggle = std::make_unique<SegToggle> (*mode, juce::StringArray { "SOFT", "DIODE", "FOLD" });
        curveToggle->setGap (4);
        addAndMakeVisible (*curveToggle);
    }

    addAndMakeVisible (enableChip);

    knob.setLabel ("AMOUNT");
    knob.setValueFormatter (&decibelText);
    addAndMakeVisible (knob);
    attachment = attachSliderToParameter (tree, "drive", knob);
    matrix::wireKnob (knob, processor, "drive", driveDestination);

    timerCallback();
}

DriveCard::~DriveCard()
{
    attachment.reset();
}

void DriveCard::timerCallback()
{
    const bool nowEnabled = sectionEnabled (enabledValue);

    // Only a change is applied, so the poll dims nothing and repaints nothing while the state
    // holds.
    if (nowEnabled == enabled)
        return;

    enabled = nowEnabled;
    dimWhenBypassed (enabled, { curveToggle.get(), &knob });
    repaint();
}

void DriveCard::resized()
{
    const auto content = cardContentArea (getLocalBounds());
    CardSlicer slicer (content);
    const auto header = slicer.slice (headerHeight);

    const int aw = content.getWidth();
    const int cw = juce::jmax (chipMinWidth, enableChip.preferredWidth());
    const int m = juce::jmin (aw, cw);
    // The chip is at least chipMinWidth wide and sits flush right. When the content is narrower
    // than the chip, m clamps to the content width and (m - cw) / 2 shifts the chip left by half
    // the overflow, so it overhangs both sides equally. With content 40 wide and a chip 52 wide, x
    // = left + 40 - 40 - 6 = left - 6.
    enableChip.setBounds (content.getX() + aw - m + (m - cw) / 2, header.getY() + (header.getHeight() - chipHeight) / 2,
                          cw, chipHeight);

    slicer.gap (toggleGap);
    const auto toggleSlice = slicer.slice (toggleSliceHeight);

    if (curveToggle != nullptr)
        curveToggle->setBounds (toggleSlice.getX(), toggleSlice.getY() + 1, toggleSlice.getWidth(),
                                juce::jmax (0, toggleSlice.getHeight() - 2));

    slicer.gap (knobGap);
    const auto size = knobComponentSize (knobSizeClass);
    // The knob's width is capped at the content width, so a narrow card shrinks the knob instead
    // of pushing it past the card's edges.
    knob.setBounds (centredBox (slicer.remaining(), juce::jmin (size.width, aw), size.height));
}

void DriveCard::paint (juce::Graphics& g)
{
    const auto content = cardContentArea (getLocalBounds());
    const auto header = content.withHeight (juce::jmin (headerHeight, content.getHeight()));
    const int tw = juce::jmin (titleWidth, content.getWidth());

    paintCardBackground (g, getLocalBounds());

    g.setColour (palette::driveColour.withAlpha ((juce::uint8) (enabled ? 242 : 89)));
    // The accent bar is 2 px wide at x = 3, inset 14 px from the top and the bottom. Its alpha is
    // 242 of 255 while the drive is on and 89 while it is off.
    g.fillRoundedRectangle (3.0f, 14.0f, 2.0f, (float) juce::jmax (0, getHeight() - 28), 1.0f);

    paintCardTitle (g, title, header.withWidth (tw), juce::Justification::centredLeft, palette::textPrimary);

    // Between the title's text and the chip, right-aligned, so that the chip covers none of it.
    if (! enabled)
    {
        // The left edge lies just past the title's text plus textGap, capped at the title's slot
        // width. The right edge stops textGap short of the chip, and jmax keeps the area from
        // inverting when the two edges meet, leaving it empty.
        const int left = content.getX() + juce::jmin (tw, roleTextWidth (FontRole::Heading, title) + textGap);
        const int right = juce::jmin (content.getRight(), enableChip.getX() - textGap);
        paintCardText (g, FontRole::Label, "BYPASSED", header.withLeft (left).withRight (juce::jmax (left, right)),
                       palette::textDisabled, juce::Justification::centredRight);
    }
}
} // namespace quarvex::ui::widgets
