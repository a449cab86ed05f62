/*
 * Builds the LFO card: the source chip, the preview strip, two optional toggles (created only when
 * the tree holds the matching choice parameters) and the RATE and DEPTH knobs, both attached and
 * wired to modulation destinations. RATE's display, edit text and typed-value reading all go
 * through rateText and readRateText. These ask the tree on every call whether the LFO is synced
 * and what the rate range is, so they follow the parameters without any cached state. A listener
 * on the sync parameter repaints the RATE knob when the mode changes.
 */
#include "ui/cards/LfoCard.h"

#include "ui/matrix/KnobWiring.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/widgets/ValueParser.h"
#include "ui/cards/CardLayout.h"

namespace quarvex::ui::widgets
{
namespace
{
constexpr int rateDestination = 17;
constexpr int depthDestination = 18;

constexpr int headerHeight = 28;
constexpr int titleWidth = 56;
constexpr int chipSliceHeight = 30;
constexpr int toggleSliceHeight = 32;
constexpr int previewHeight = 74;
constexpr int gap = 8;
constexpr int knobGap = 16;

std::unique_ptr<SegToggle> makeToggle (juce::AudioProcessorValueTreeState& tree, const char* id, const juce::StringArray& labels)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));

    if (choice == nullptr)
        return {};

    auto toggle = std::make_unique<SegToggle> (*choice, labels);
    toggle->setGap (4);
    return toggle;
}

// A toggle in its slice: one pixel in from the slice's top and bottom.
void placeToggle (SegToggle* toggle, juce::Rectangle<int> slice)
{
    if (toggle != nullptr)
        toggle->setBounds (slice.getX(), slice.getY() + 1, slice.getWidth(), juce::jmax (0, slice.getHeight() - 2));
}
} // namespace

LfoCard::LfoCard (juce::AudioProcessorValueTreeState& treeToUse, QuarvexAudioProcessor& processor)
    : tree (treeToUse),
      preview (treeToUse)
{
    sourceChip.setValueTreeState (&tree);
    addAndMakeVisible (sourceChip);
    addAndMakeVisible (preview);

    shapeToggle = makeToggle (tree, "lfo1Shape", { "SIN", "TRI", "SQR", "S&H" });
    syncToggle = makeToggle (tree, "lfo1Sync", { "FREE", "SYNC" });

    for (auto* toggle : { shapeToggle.get(), syncToggle.get() })
        if (toggle != nullptr)
            addAndMakeVisible (*toggle);

    rateKnob.setLabel ("RATE");
    // While synced the label is that of the division at the knob's own value, which the engine
    // plays, rather than at the shortest decimal the knob shows for it.
    rateKnob.setValueFormatter ([this] (double hz) { return rateText (isSynced() ? rateKnob.getValue() : hz); });
    // While synced, the edit field opens on the division label for the knob's current value, which
    // readRateText accepts back; while free-running it keeps the knob's default edit text.
    rateKnob.setEditTextFormatter ([this] (double hz) { return isSynced() ? rateText (rateKnob.getValue()) : KnobWidget::defaultEditText (hz); });
    // The bounds the knob passes in are ignored; rateRange supplies the range from the parameter
    // instead.
    rateKnob.setValueReader ([this] (const juce::String& text, double, double) { return readRateText (text); });
    addAndMakeVisible (rateKnob);
    rateAttachment = attachSliderToParameter (tree, "lfo1Rate", rateKnob);
    matrix::wireKnob (rateKnob, processor, "lfo1Rate", rateDestination);

    if (auto* sync = tree.getParameter ("lfo1Sync"))
        syncListener = std::make_unique<ParameterRefreshListener> (*sync, [this] { rateKnob.repaint(); });

    depthKnob.setLabel ("DEPTH");
    depthKnob.setValueFormatter ([] (double depth) { return formatWhole (depth * 100.0) + " %"; });
    addAndMakeVisible (depthKnob);
    depthAttachment = attachSliderToParameter (tree, "lfo1Depth", depthKnob);
    matrix::wireKnob (depthKnob, processor, "lfo1Depth", depthDestination);
}

LfoCard::~LfoCard()
{
    // The listener and the attachments are released in the reverse of their creation order, the
    // sync listener first.
    syncListener.reset();
    depthAttachment.reset();
    rateAttachment.reset();
}

bool LfoCard::isSynced() const
{
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("lfo1Sync"));
    // Synced means the rate parameter exists and the sync choice is at index 1, labelled SYNC on
    // the toggle. A missing parameter of either kind reads as free-running.
    return tree.getParameter ("lfo1Rate") != nullptr && sync != nullptr && sync->getIndex() == 1;
}

juce::NormalisableRange<float> LfoCard::rateRange() const
{
    auto* rate = tree.getParameter ("lfo1Rate");
    // Without the parameter, the default 0 to 1 range is returned, so the text helpers always get
    // a range.
    return rate != nullptr ? rate->getNormalisableRange() : juce::NormalisableRange<float>();
}

juce::String LfoCard::rateText (double rateHz) const
{
    return lfoRateText (rateHz, rateRange(), isSynced());
}

ParsedValue LfoCard::readRateText (const juce::String& text) const
{
    return parseLfoRateText (text, rateRange(), isSynced(), rateKnob.getValue());
}

void LfoCard::resized()
{
    // From the top: header, source chip, shape toggle; below them the preview over the sync
    // toggle at the left, and the two knobs side by side at the right, centred in that height.
    CardSlicer slicer (cardContentArea (getLocalBounds()));
    slicer.slice (headerHeight);
    sourceChip.setBounds (slicer.slice (chipSliceHeight));
    slicer.gap (gap);

    if (shapeToggle != nullptr)
        placeToggle (shapeToggle.get(), slicer.slice (toggleSliceHeight));

    slicer.gap (gap);
    auto body = slicer.remaining();
    const auto size = knobComponentSize (knobSizeClass);
    // The knob column takes two knob widths plus one gap, or the whole width if that is less. With
    // a knob 60 wide this is 2 * 60 + 16 = 136 px. Another knobGap is then cut to separate the
    // column from the preview.
    auto knobs = body.removeFromRight (juce::jmin (body.getWidth(), 2 * size.width + knobGap));
    body.removeFromRight (juce::jmin (knobGap, body.getWidth()));

    CardSlicer column (body);
    preview.setBounds (column.slice (previewHeight));
    column.gap (gap);

    if (syncToggle != nullptr)
        placeToggle (syncToggle.get(), column.slice (toggleSliceHeight));

    // RATE gets the left slot, at most one knob width. DEPTH is centred in what is left after the
    // gap, so on a narrow card DEPTH shrinks before RATE does.
    const auto rateSlot = knobs.removeFromLeft (juce::jmin (size.width, knobs.getWidth()));
    knobs.removeFromLeft (juce::jmin (knobGap, knobs.getWidth()));
    rateKnob.setBounds (centredBox (rateSlot, rateSlot.getWidth(), size.height));
    depthKnob.setBounds (centredBox (knobs, juce::jmin (size.width, knobs.getWidth()), size.height));
}

void LfoCard::paint (juce::Graphics& g)
{
    const auto content = cardContentArea (getLocalBounds());
    paintCardBackground (g, getLocalBounds());
    paintCardTitle (g, "LFO", content.withWidth (juce::jmin (titleWidth, content.getWidth()))
                                     .withHeight (juce::jmin (headerHeight, content.getHeight())),
                    juce::Justification::centredLeft, palette::textPrimary);
}
} // namespace quarvex::ui::widgets
