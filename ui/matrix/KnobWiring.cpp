#include "ui/matrix/KnobWiring.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/matrix/KnobRegistry.h"
#include "ui/widgets/ModulationAssignment.h"

#include <memory>

namespace quarvex::ui::matrix
{
namespace
{
// The ring drag's slot, held from the gesture's begin to its end.
struct AmountGesture
{
    bool open = false;
    int slot = 0;
};

bool slotDrives (QuarvexAudioProcessor& processor, int slot, int destination)
{
    return slot > 0
        && getChoiceIndex (processor.parameters, modSlotParameterId (slot, "Dest")) == destination
        && getChoiceIndex (processor.parameters, modSlotParameterId (slot, "Source")) > 0;
}

// The slot the amount callbacks work on: the held one during a gesture (or none when it no
// longer drives the destination), else the one that drives the destination now.
juce::RangedAudioParameter* amountParameter (QuarvexAudioProcessor& processor, const AmountGesture& gesture, int destination)
{
    if (gesture.open)
        return slotDrives (processor, gesture.slot, destination) ? amountParameterForSlot (processor.parameters, gesture.slot) : nullptr;

    return amountParameterForSlot (processor.parameters, slotForDestination (processor, destination));
}
} // namespace

void wireKnob (widgets::KnobWidget& knob, QuarvexAudioProcessor& processor, const juce::String& parameterId, int destination)
{
    registerModKnob (knob, processor, parameterId, destination);
    knob.setModulatable();
    knob.setModulated (slotForDestination (processor, destination) > 0);

    auto* const p = &processor;
    const auto d = destination;

    knob.setOnSourceDropped ([p, d] (int source) { return assignModulation (p->parameters, source, d); });
    knob.setModulateFromCallbacks (sourceDisplayNames(), [p, d] (int source) { assignModulation (p->parameters, source, d); });
    knob.setModulationSummaryCallbacks ([p, d] { return modulationSummaryText (p->parameters, d); },
                                        [p, d] { removeModulationForDestination (p->parameters, d); });

    auto gesture = std::make_shared<AmountGesture>();

    knob.setModAmountCallbacks (
        [p, d, gesture]
        {
            auto* amount = amountParameter (*p, *gesture, d);

            if (amount == nullptr)
                return 0.0f;

            const auto& range = amount->getNormalisableRange();
            return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, amount->getValue())));
        },
        [p, d, gesture]
        {
            if (gesture->open)
                return;

            gesture->open = true;
            gesture->slot = slotForDestination (*p, d);

            if (auto* amount = amountParameterForSlot (p->parameters, gesture->slot))
                amount->beginChangeGesture();
        },
        [p, d, gesture] (float value)
        {
            if (auto* amount = amountParameter (*p, *gesture, d))
            {
                const auto& range = amount->getNormalisableRange();
                amount->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (juce::jlimit (-1.0f, 1.0f, value))));
            }
        },
        [p, gesture]
        {
            if (! gesture->open)
                return;

            gesture->open = false;

            if (auto* amount = amountParameterForSlot (p->parameters, gesture->slot))
                amount->endChangeGesture();

            gesture->slot = 0;
        });

    knob.setOnMidiLearn ([p, &knob, id = parameterId]
    {
        if (p->isMidiLearnArmedFor (id))
            p->cancelMidiLearn();
        else
            p->armMidiLearn (id);

        knob.setMidiLearnArmed (p->isMidiLearnArmedFor (id));
        // The other knobs of this processor (the other DRIFT knob, a knob that was armed before).
        refreshKnobMidiLearn (*p);
    });

    // The knob owns the callback: it is there whenever the knob calls it.
    knob.setOnRevealInMatrix ([d, k = &knob]
    {
        // The hook of the editor this knob sits in.
        if (auto handler = revealInMatrixHandler (*k))
            handler (d);
    });
}
} // namespace quarvex::ui::matrix
