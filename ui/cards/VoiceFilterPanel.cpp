/*
 * Builds the voice filter card and keeps it in step with the filter's on/off state. The
 * constructor creates the display, the envelope row, the model toggle when the tree has a choice
 * parameter for it, the chip and three knobs, each labelled, given a text formatter, attached to
 * its parameter and wired to a modulation destination. timerCallback reads the raw "filterEnabled"
 * value and only on a change dims or restores the controls and repaints. paint places "BYPASSED"
 * from the toggle and chip bounds that resized set, so it relies on a layout having run.
 */
#include "ui/cards/VoiceFilterPanel.h"

#include "ui/matrix/KnobWiring.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/cards/CardLayout.h"

namespace quarvex::ui::widgets
{
namespace
{
const char* const title = "FILTER";

// Destination indices handed to wireKnob, one per knob.
constexpr int cutoffDestination = 1;
constexpr int resoDestination = 14;
constexpr int envAmountDestination = 15;

constexpr int headerHeight = 28;
// The controls start 4 px past the 80 px that paint gives the title.
constexpr int titleSpace = 84;
constexpr int titleWidth = 80;
constexpr int chipMinWidth = 52;
constexpr int chipHeight = 20;
constexpr int gap = 8;
constexpr int knobGap = 16;

juce::String cutoffText (double hz)
{
    // 1000 Hz and up show in kHz with one decimal: 1500 gives "1.5 kHz", 440 gives "440 Hz".
    return hz >= 1000.0 ? formatFixed (hz / 1000.0, 1) + " kHz" : formatWhole (hz) + " Hz";
}

juce::String resonanceText (double amount)
{
    // An amount of 0.25 shows as "25 %".
    return formatWhole (amount * 100.0) + " %";
}

// "+" before a positive amount, an ASCII "-" before a negative one.
juce::String envelopeAmountText (double semitones)
{
    // Zero gets no sign: 12 gives "+12.0 st", 0 gives "0.0 st".
    return (semitones > 0.0 ? "+" : "") + withAsciiMinus (formatFixed (semitones, 1)) + " st";
}
} // namespace

VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState& treeToUse, QuarvexAudioProcessor& processor)
    : tree (treeToUse),
      responseDisplay (treeToUse),
      envelopeRow (treeToUse, "filterAttack", "filterDecay", "filterSustain", "filterRelease"),
      enableChip (treeToUse, "filterEnabled", "ON"),
      enabledValue (treeToUse.getRawParameterValue ("filterEnabled"))
{
    addAndMakeVisible (responseDisplay);
    addAndMakeVisible (envelopeRow);

    // Without a choice parameter the toggle stays null; resized and paint check for that.
    if (auto* model = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("filterModel")))
    {
        modelToggle = std::make_unique<SegToggle> (*model, juce::StringArray { "LADDER", "DIODE", "STATE", "PHASE" });
        modelToggle->setGap (4);
        addAndMakeVisible (*modelToggle);
    }

    addAndMakeVisible (enableChip);

    // Holds references, so the loop below fills the panel's own knobs and attachment members.
    struct KnobSetup { KnobWidget& knob; const char* label; juce::String (*text) (double); const char* id; int destination; std::unique_ptr<SliderAttachment>& attachment; };

    for (auto& k : { KnobSetup { cutoffKnob, "CUTOFF", &cutoffText, "filterCutoff", cutoffDestination, cutoffAttachment },
                     KnobSetup { resoKnob, "RESO", &resonanceText, "filterReso", resoDestination, resoAttachment },
                     KnobSetup { envAmountKnob, "ENV AMT", &envelopeAmountText, "filterEnvAmount", envAmountDestination, envAmountAttachment } })
    {
        k.knob.setLabel (k.label);
        k.knob.setValueFormatter (k.text);
        addAndMakeVisible (k.knob);
        k.attachment = attachSliderToParameter (tree, k.id, k.knob);
        matrix::wireKnob (k.knob, processor, k.id, k.destination);
    }

    // enabled starts true, so a filter already off is dimmed here rather than a tick later.
    timerCallback();
}

VoiceFilterPanel::~VoiceFilterPanel()
{
    // Attachments leave before the knobs they drive are destroyed.
    envAmountAttachment.reset();
    resoAttachment.reset();
    cutoffAttachment.reset();
}

void VoiceFilterPanel::timerCallback()
{
    const bool nowEnabled = sectionEnabled (enabledValue);

    // Dimming and repaint happen only on an edge, not at every tick.
    if (nowEnabled == enabled)
        return;

    enabled = nowEnabled;
    // The chip is left out so it always looks usable for turning the filter back on.
    dimWhenBypassed (enabled, { modelToggle.get(), &cutoffKnob, &resoKnob, &responseDisplay, &envelopeRow, &envAmountKnob });
    repaint();
}

void VoiceFilterPanel::resized()
{
    const auto content = cardContentArea (getLocalBounds());
    CardSlicer slicer (content);
    const auto header = slicer.slice (headerHeight);
    const int aw = content.getWidth();
    const int t = header.getHeight();

    // Header: the title's room, then the model toggle at its own width, the chip at the right.
    auto controls = header.withTrimmedLeft (juce::jmin (titleSpace, aw));
    // Preferred width, at least 52, at most the room left: preferred 40 gives 52, room 30 gives
    // 30.
    const int cw = juce::jmin (controls.getWidth(), juce::jmax (chipMinWidth, enableChip.preferredWidth()));
    // Centred vertically: a 28 px header and a 20 px chip leave 4 px above.
    enableChip.setBounds (controls.getRight() - cw, header.getY() + (t - chipHeight) / 2, cw, chipHeight);
    controls.removeFromRight (cw);
    controls.removeFromRight (juce::jmin (gap, controls.getWidth()));

    if (modelToggle != nullptr)
        modelToggle->setBounds (controls.getX(), header.getY() + 1,
                                juce::jmin (controls.getWidth(), modelToggle->getPreferredWidth()), juce::jmax (0, t - 2));

    // Body: CUTOFF and RESO side by side at the left, centred in the height; at the right the
    // response display with ENV AMT beside it, and the filter envelope under both.
    slicer.gap (gap);
    auto body = slicer.remaining();
    const auto large = knobComponentSize (largeKnobSizeClass);
    const auto small = knobComponentSize (envAmountSizeClass);

    // Two large knob widths plus the gap between them, clamped so a narrow body never goes
    // negative.
    auto left = body.removeFromLeft (juce::jmin (body.getWidth(), 2 * large.width + knobGap));
    body.removeFromLeft (juce::jmin (knobGap, body.getWidth()));
    const auto cutoffSlot = left.removeFromLeft (juce::jmin (large.width, left.getWidth()));
    left.removeFromLeft (juce::jmin (knobGap, left.getWidth()));
    cutoffKnob.setBounds (centredBox (cutoffSlot, cutoffSlot.getWidth(), large.height));
    // RESO gets at most one large width from the remainder; CUTOFF uses its whole slot.
    resoKnob.setBounds (centredBox (left, juce::jmin (large.width, left.getWidth()), large.height));

    CardSlicer right (body);
    // The top row is one small knob high: ENV AMT at its right, the display taking the rest.
    auto top = right.slice (small.height);
    envAmountKnob.setBounds (top.removeFromRight (juce::jmin (small.width, top.getWidth())));
    top.removeFromRight (juce::jmin (gap, top.getWidth()));
    responseDisplay.setBounds (top);
    right.gap (gap);
    // The envelope takes everything below the top row.
    envelopeRow.setBounds (right.remaining());
}

void VoiceFilterPanel::paint (juce::Graphics& g)
{
    const auto content = cardContentArea (getLocalBounds());
    // The same clamped header as resized computes, so the title lines up with the controls.
    const auto header = content.withHeight (juce::jmin (headerHeight, content.getHeight()));
    const int tw = juce::jmin (titleWidth, content.getWidth());

    paintCardBackground (g, getLocalBounds());
    paintCardTitle (g, title, header.withWidth (tw), juce::Justification::centredLeft, palette::textPrimary);

    // In the header's free room between the model toggle and the chip, so that no control
    // covers it.
    if (! enabled)
    {
        // Begins after the toggle, or after the title's width when there is no toggle.
        const int left = modelToggle != nullptr ? modelToggle->getRight() + gap : content.getX() + tw;
        // A chip left of that edge gives an empty box rather than a negative width.
        const int right = juce::jmax (left, enableChip.getX() - gap);
        paintCardText (g, FontRole::Label, "BYPASSED", header.withLeft (left).withRight (right),
                       palette::textDisabled, juce::Justification::centredRight);
    }
}
} // namespace quarvex::ui::widgets
