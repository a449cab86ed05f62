/*
 * Keeps a process-wide list of knobs, each with the modulation destination and parameter it shows,
 * and pushes modulation and MIDI-learn state into them from the processor. Each knob is held
 * through a SafePointer. Entries whose knob is gone or whose destination is not positive are
 * pruned before each registration and each modulation refresh. A refresh reads every slot's
 * routing once, sums the engine's live slot values per destination, then sets each knob's ring,
 * live value and MIDI-learn mark. ScopedMatrixHooks register themselves for a root component while
 * they are alive; each lookup walks up from a component to the nearest served root.
 */
#include "ui/matrix/KnobRegistry.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/widgets/ModulationAssignment.h"

#include <algorithm>
#include <array>
#include "engine/ModMatrix.h"

#include <cmath>

namespace quarvex::ui::matrix
{
namespace
{
constexpr int tableSize = 32;
constexpr float ringThreshold = 0.001f;

struct SlotRouting
{
    bool exists;
    int source, destination;
};

SlotRouting slotRouting (QuarvexAudioProcessor& processor, int slot)
{
    const int source = getChoiceIndex (processor.parameters, modSlotParameterId (slot, "Source"));
    const int destination = getChoiceIndex (processor.parameters, modSlotParameterId (slot, "Dest"));

    // A negative index from either lookup marks the slot as absent.
    if (source < 0 || destination < 0)
        return { false, 0, 0 };

    return { true, source, destination };
}

using Routings = std::array<SlotRouting, (size_t) numModSlots>;

// Every slot's routing, read once for a whole refresh: the editor refreshes the knobs many
// times a second, and each slot's parameters are found by name.
Routings allSlotRoutings (QuarvexAudioProcessor& processor)
{
    Routings routings {};

    for (int slot = 1; slot <= numModSlots; ++slot)
        routings[(size_t) (slot - 1)] = slotRouting (processor, slot);

    return routings;
}

int slotForDestination (const Routings& routings, int destination)
{
    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        const auto& r = routings[(size_t) (slot - 1)];

        // The lowest-numbered matching slot wins, and source 0 counts as no routing; the function
        // returns 0 when no slot matches.
        if (r.exists && r.destination == destination && r.source > 0)
            return slot;
    }

    return 0;
}

// Every installation of hooks, oldest first.
std::vector<const ScopedMatrixHooks*>& installedHooks()
{
    static std::vector<const ScopedMatrixHooks*> installed;
    return installed;
}

const ScopedMatrixHooks* hooksServing (const juce::Component& from)
{
    const auto& installed = installedHooks();

    // At each level up the parent chain, the newest installation for that root wins, so a later
    // hook for the same root shadows an older one.
    for (const auto* c = &from; c != nullptr; c = c->getParentComponent())
        for (auto it = installed.rbegin(); it != installed.rend(); ++it)
            if (&(*it)->getRoot() == c)
                return *it;

    return nullptr;
}
} // namespace

std::vector<ModKnobEntry>& modKnobRegistry()
{
    static std::vector<ModKnobEntry> registry;
    return registry;
}

void pruneModKnobRegistry()
{
    auto& registry = modKnobRegistry();
    registry.erase (std::remove_if (registry.begin(), registry.end(),
                                    [] (const ModKnobEntry& e) { return e.knob == nullptr || e.destination <= 0; }),
                    registry.end());
}

void registerModKnob (widgets::KnobWidget& knob, const QuarvexAudioProcessor& processor,
                      const juce::String& parameterId, int destination)
{
    pruneModKnobRegistry();
    auto& registry = modKnobRegistry();
    const auto existing = std::find_if (registry.begin(), registry.end(),
                                        [&knob] (const ModKnobEntry& e) { return e.knob.getComponent() == &knob; });

    // Registering the same knob again updates its entry in place, so each knob has at most one
    // entry.
    if (existing != registry.end())
    {
        existing->destination = destination;
        existing->processor = &processor;
        existing->parameterId = parameterId;
        return;
    }

    // A destination of 0 or less is stored here but removed at the next prune.
    registry.push_back ({ juce::Component::SafePointer<widgets::KnobWidget> (&knob), destination, &processor, parameterId });
}

ScopedMatrixHooks::ScopedMatrixHooks (juce::Component& rootToServe, MatrixHook revealInMatrixToUse,
                                      MatrixHook destinationRevealedToUse)
    : root (rootToServe),
      revealInMatrix (std::move (revealInMatrixToUse)),
      destinationRevealed (std::move (destinationRevealedToUse))
{
    // The destructor removes this address again, so hooks are served exactly as long as the object
    // lives.
    installedHooks().push_back (this);
}

ScopedMatrixHooks::~ScopedMatrixHooks()
{
    auto& installed = installedHooks();
    installed.erase (std::remove (installed.begin(), installed.end(), this), installed.end());
}

MatrixHook revealInMatrixHandler (const juce::Component& from)
{
    const auto* hooks = hooksServing (from);
    // When no ancestor is served, the result is an empty MatrixHook.
    return hooks != nullptr ? hooks->revealInMatrix : MatrixHook();
}

MatrixHook destinationRevealedHandler (const juce::Component& from)
{
    const auto* hooks = hooksServing (from);
    return hooks != nullptr ? hooks->destinationRevealed : MatrixHook();
}

int countActiveModulations (QuarvexAudioProcessor& processor)
{
    const auto routings = allSlotRoutings (processor);
    // This counts slots with both a positive source and a positive destination, with no upper
    // bound on the destination.
    return (int) std::count_if (routings.begin(), routings.end(),
                                [] (const SlotRouting& r) { return r.exists && r.destination > 0 && r.source > 0; });
}

int slotForDestination (QuarvexAudioProcessor& processor, int destination)
{
    return slotForDestination (allSlotRoutings (processor), destination);
}

void refreshKnobModulation (QuarvexAudioProcessor& processor)
{
    pruneModKnobRegistry();

    const auto routings = allSlotRoutings (processor);
    // The table is indexed by destination. Index 0 and destinations of 32 or more are never
    // written, so knobs on them read 0.
    std::array<float, tableSize> table {};

    for (int slot = 1; slot <= numModSlots; ++slot)
    {
        const auto& r = routings[(size_t) (slot - 1)];

        if (r.exists && r.destination >= 1 && r.destination < tableSize && r.source > 0)
            table[(size_t) r.destination] += processor.engine.modSlotValues[(size_t) (slot - 1)].load (std::memory_order_relaxed);
    }

    for (const auto& entry : modKnobRegistry())
    {
        auto* knob = entry.knob.getComponent();

        // Knobs registered with another processor instance are left to that processor's own
        // refresh.
        if (knob == nullptr || entry.processor != &processor)
            continue;

        const auto d = entry.destination;
        const auto a = d >= 1 && d < tableSize ? table[(size_t) d] : 0.0f;
        // The ring shows when the summed value exceeds 0.001 either way, or when any slot routes a
        // source to the destination, even one sitting at zero.
        knob->setModulated (std::abs (a) > ringThreshold || slotForDestination (routings, d) > 0);
        // This maps -1..1 onto 0..1 with zero at the middle: a sum of 0.2 gives 0.6, and sums
        // beyond ±1 are clamped.
        knob->setLiveModValue (juce::jlimit (0.0, 1.0, (double) a * 0.5 + 0.5));
    }

    refreshKnobMidiLearn (processor);
}

void refreshKnobMidiLearn (QuarvexAudioProcessor& processor)
{
    // The armed parameter's id, looked up once rather than once per knob.
    const auto& list = processor.getParameterList();
    const int armedIndex = processor.learnArmedParam.load();
    // An index outside the list, or a null entry, gives an empty id, so no knob is armed.
    const auto armedId = juce::isPositiveAndBelow (armedIndex, (int) list.size()) && list[(size_t) armedIndex] != nullptr
                             ? list[(size_t) armedIndex]->getParameterID()
                             : juce::String();

    for (const auto& entry : modKnobRegistry())
    {
        auto* knob = entry.knob.getComponent();

        if (knob == nullptr || entry.processor != &processor)
            continue;

        const bool armed = armedId.isNotEmpty() && entry.parameterId == armedId;

        // Only knobs whose armed state changes are updated.
        if (knob->isMidiLearnArmed() != armed)
            knob->setMidiLearnArmed (armed);
    }
}
} // namespace quarvex::ui::matrix
