// The knobs of the oscillator card, the filter panel and the LFO card: bound to their
// parameters, and (where they have a destination) wired for modulation and MIDI learn.

#include "SynthCardTestSupport.h"

#include "ui/cards/LfoCard.h"
#include "ui/cards/OscCard.h"
#include "ui/cards/VoiceFilterPanel.h"

using namespace cardtest;

namespace
{
using Make = std::function<std::unique_ptr<juce::Component> (QuarvexAudioProcessor&)>;
using Find = std::function<KnobWidget& (juce::Component&)>;

// Builds a Find from a card's knob getter. The lambda casts the component back to Card with a
// reference dynamic_cast, so a row whose make builds a different card type throws std::bad_cast
// instead of reading some other knob.
template <typename Card>
Find knobOf (KnobWidget& (Card::*getter)())
{
    return [getter] (juce::Component& c) -> KnobWidget& { return (dynamic_cast<Card&> (c).*getter)(); };
}

// Does the same for a knob in the card's envelope row, picked by index. The rows pair indexes 0 to
// 3 with the attack, decay, sustain and release parameters.
template <typename Card>
Find envelopeKnob (int index)
{
    return [index] (juce::Component& c) -> KnobWidget& { return dynamic_cast<Card&> (c).getEnvelopeRow().getKnob (index); };
}

// One table row: which card to build and at what size, how to reach the knob on it, the parameter
// that knob must drive, and two values to push in from the host and from a preset.
struct KnobCase
{
    const char* card;
    Make make;
    juce::Rectangle<int> size;
    Find knob;
    const char* parameter;
    // This is the modulation destination index that the knob registers and that gets written into
    // slot 3's destination choice. Zero marks a knob that must refuse drops and offer no MIDI
    // learn.
    int destination; // 0: not wired
    // fromHost is set before the drag, so it must sit below the parameter's top for the upward
    // check to pass. fromPreset is applied last, after a user gesture.
    float fromHost, fromPreset;
};

// The vector is a function-local static, so its initialiser runs only on the first call. Later
// calls rebuild the local lambdas but return the same table.
const std::vector<KnobCase>& knobCases()
{
    const Make osc1 = [] (QuarvexAudioProcessor& p) { return std::make_unique<OscCard> (p, 1); };
    const Make osc2 = [] (QuarvexAudioProcessor& p) { return std::make_unique<OscCard> (p, 2); };
    const Make filter = [] (QuarvexAudioProcessor& p) { return std::make_unique<VoiceFilterPanel> (p.parameters, p); };
    const Make lfo = [] (QuarvexAudioProcessor& p) { return std::make_unique<LfoCard> (p.parameters, p); };
    const juce::Rectangle<int> oscSize (309, 276), filterSize (526, 248), lfoSize (347, 248);

    // Both oscillator cards carry an oscDrift row with destination 16. The registry check counts
    // entries per knob object, so each card's own drift knob must appear exactly once.
    static const std::vector<KnobCase> cases {
        { "osc 1", osc1, oscSize, knobOf (&OscCard::getDcwKnob), "osc1DcwDepth", 4, 0.3f, 0.8f },
        { "osc 1", osc1, oscSize, knobOf (&OscCard::getVolumeKnob), "osc1Level", 8, -12.0f, -3.0f },
        { "osc 1", osc1, oscSize, knobOf (&OscCard::getDriftKnob), "oscDrift", 16, 0.2f, 0.6f },
        { "osc 1", osc1, oscSize, envelopeKnob<OscCard> (0), "osc1DcwAttack", 0, 0.05f, 0.2f },
        { "osc 1", osc1, oscSize, envelopeKnob<OscCard> (3), "osc1DcwRelease", 0, 0.4f, 1.0f },
        { "osc 2", osc2, oscSize, knobOf (&OscCard::getDcwKnob), "osc2DcwDepth", 5, 0.3f, 0.8f },
        { "osc 2", osc2, oscSize, knobOf (&OscCard::getVolumeKnob), "osc2Level", 9, -12.0f, -3.0f },
        { "osc 2", osc2, oscSize, knobOf (&OscCard::getDriftKnob), "oscDrift", 16, 0.2f, 0.6f },
        { "osc 2", osc2, oscSize, envelopeKnob<OscCard> (1), "osc2DcwDecay", 0, 0.05f, 0.2f },
        { "osc 2", osc2, oscSize, envelopeKnob<OscCard> (2), "osc2DcwSustain", 0, 0.3f, 0.9f },
        { "filter", filter, filterSize, knobOf (&VoiceFilterPanel::getCutoffKnob), "filterCutoff", 1, 800.0f, 2500.0f },
        { "filter", filter, filterSize, knobOf (&VoiceFilterPanel::getResoKnob), "filterReso", 14, 0.3f, 0.7f },
        { "filter", filter, filterSize, knobOf (&VoiceFilterPanel::getEnvAmountKnob), "filterEnvAmount", 15, -12.0f, 24.0f },
        { "filter", filter, filterSize, envelopeKnob<VoiceFilterPanel> (0), "filterAttack", 0, 0.05f, 0.2f },
        { "filter", filter, filterSize, envelopeKnob<VoiceFilterPanel> (1), "filterDecay", 0, 0.05f, 0.2f },
        { "filter", filter, filterSize, envelopeKnob<VoiceFilterPanel> (2), "filterSustain", 0, 0.3f, 0.9f },
        { "filter", filter, filterSize, envelopeKnob<VoiceFilterPanel> (3), "filterRelease", 0, 0.4f, 1.0f },
        { "lfo", lfo, lfoSize, knobOf (&LfoCard::getRateKnob), "lfo1Rate", 17, 3.0f, 0.5f },
        { "lfo", lfo, lfoSize, knobOf (&LfoCard::getDepthKnob), "lfo1Depth", 18, 0.3f, 0.8f },
    };
    return cases;
}

using SynthCardBindingsTest = CardTest;
} // namespace

// For each row, the test checks three things. A host change shows on the knob. A drag of -40 must
// raise the value, within a single gesture on this parameter only. A preset loaded afterwards
// shows as well.
TEST_F (SynthCardBindingsTest, EachKnobMovesOnlyItsParameterInOneGestureAndFollowsTheHostAndPresets)
{
    for (const auto& c : knobCases())
    {
        SCOPED_TRACE (juce::String (c.card) + ": " + c.parameter);
        // Each row gets a fresh card, destroyed at the end of the iteration, so no knob state
        // carries over between rows.
        auto card = c.make (processor);
        card->setBounds (c.size);
        auto& knob = c.knob (*card);

        setFromHost (c.parameter, c.fromHost);
        EXPECT_NEAR (knob.getValue(), c.fromHost, 1.0e-3);

        // The recorder starts after the host set, so expectOneGesture sees only what the drag
        // produced.
        uitest::GestureRecorder gestures (processor);
        dragKnob (knob, -40.0f);
        EXPECT_GT (plain (c.parameter), c.fromHost);
        expectOneGesture (gestures, c.parameter);
        // After the drag, the knob must agree with the parameter's plain value within 1e-3, so
        // both use the same units.
        EXPECT_NEAR (knob.getValue(), plain (c.parameter), 1.0e-3);

        applyPresetWith (c.parameter, c.fromPreset);
        EXPECT_NEAR (knob.getValue(), c.fromPreset, 1.0e-3);
    }
}

// Before each card is built, slots 3 and 4 are cleared. Rows with a destination then have slot 3
// already routing source 5 to that destination, so the knob must report itself modulated as soon
// as it exists.
TEST_F (SynthCardBindingsTest, KnobsWithADestinationShowTheirRingTakeSourceDropsAndOfferLearning)
{
    for (const auto& c : knobCases())
    {
        SCOPED_TRACE (juce::String (c.card) + ": " + c.parameter);
        // The reset runs on every iteration because the previous row left slot 3 set and its drop
        // rewrote the source.
        for (const char* id : { "mod3Source", "mod3Dest", "mod4Source", "mod4Dest" })
            matrix::setChoiceIndex (processor.parameters, id, 0);

        if (c.destination > 0)
        {
            matrix::setChoiceIndex (processor.parameters, "mod3Source", 5); // LFO 1 already drives the destination
            matrix::setChoiceIndex (processor.parameters, "mod3Dest", c.destination);
        }

        auto card = c.make (processor);
        card->setBounds (c.size);
        auto& knob = c.knob (*card);
        // The menu is read before the drop below changes slot 3.
        const auto items = describe (knob.buildContextMenu());
        // This empty component exists only as the drag source in the drop descriptions.
        juce::Component source;

        if (c.destination == 0)
        {
            EXPECT_FALSE (knob.isModulatable());
            EXPECT_FALSE (items.contains ("MIDI learn"));
            EXPECT_FALSE (knob.isInterestedInDragSource ({ juce::var ("velocity"), &source, {} }));
            continue;
        }

        EXPECT_TRUE (knob.isModulatable());
        EXPECT_TRUE (knob.isModulated());

        // The registry is shared, so the loop counts only entries pointing at this knob. Exactly
        // one must exist, carrying the row's destination and parameter id.
        int entries = 0;
        for (const auto& e : matrix::modKnobRegistry())
            if (e.knob.getComponent() == &knob)
            {
                ++entries;
                EXPECT_EQ (e.destination, c.destination);
                EXPECT_EQ (e.parameterId, c.parameter);
            }
        EXPECT_EQ (entries, 1);

        EXPECT_TRUE (items.contains ("Remove modulation"));
        EXPECT_TRUE (items.contains ("MIDI learn"));
        EXPECT_TRUE (items.contains ("Reveal in matrix"));

        // A dropped source takes over the slot that drives the destination.
        knob.itemDropped ({ juce::var ("velocity"), &source, {} });
        // The velocity drop replaces source 5 with index 1 in slot 3, rather than filling the
        // empty slot 4. The destination is left as it was.
        EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "mod3Source"), 1);
        EXPECT_EQ (matrix::getChoiceIndex (processor.parameters, "mod3Dest"), c.destination);
    }
}
