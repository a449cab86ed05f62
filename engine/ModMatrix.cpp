/*
 * Reads the slot parameters and turns this sample's source values into per-destination sums, a
 * multiplicative amp factor and each slot's raw output. evaluateModMatrix clears the whole result
 * and runs each active slot through addSlot. findActiveModSlots makes the same per-slot choices
 * once, so that evaluateActiveModSlots repeats only the arithmetic. The two paths must give the
 * same numbers, so a change to addSlot's arithmetic has to be made in the active-slot loop too.
 */
#include "ModMatrix.h"
#include "ParameterSource.h"

#include <algorithm>
#include <iterator>
#include <cmath>

ModSlot MatrixSlotRefs::read() const noexcept
{
    ModSlot slot;
    // Choice values are truncated to ints.
    slot.source = (int) readParameter (source);
    slot.destination = (int) readParameter (destination);
    slot.amount = std::clamp (readParameter (amount), -1.0f, 1.0f);
    slot.curve = (int) readParameter (curve);
    return slot;
}

float modDestinationScale (int destination) noexcept
{
    static constexpr float scales[numModDestinations] = {
        0.0f,    // off
        48.0f,   // cutoff (semitones)
        24.0f,   // drive (dB)
        0.0f,    // amp (multiplicative)
        1.0f,    // osc1 dcw
        1.0f,    // osc2 dcw
        60.0f,   // sub level (dB)
        48.0f,   // pitch (semitones)
        60.0f,   // osc1 level (dB)
        60.0f,   // osc2 level (dB)
        100.0f,  // osc2 detune (cents)
        20.0f,   // osc2 detune hz (Hz)
        180.0f,  // osc2 phase (degrees)
        1.0f,    // sub dcw
        1.0f,    // resonance
        48.0f,   // filter env (semitones)
        1.0f,    // drift
        20.0f,   // lfo1 rate (Hz)
        1.0f,    // lfo1 depth
        24.0f,   // output (dB)
        60.0f,   // noise level (dB)
        0.45f,   // osc1 pw
        0.45f,   // osc2 pw
    };

    // Any destination outside the table scales by 0.
    return destination >= 0 && destination < numModDestinations ? scales[destination] : 0.0f;
}

namespace
{
bool isActive (const ModSlot& slot) noexcept
{
    // A slot is skipped when its source is off, its destination is off, or its amount is exactly
    // 0.
    return ! (slot.source == modSourceOff || slot.destination == modDestOff || slot.amount == 0.0f);
}

void addSlot (const ModSlot& slot, int i, const float (&sources)[numModSources], ModResult& result) noexcept
{
    // Source 0 (off) and out-of-range sources read as 0.
    float v = slot.source > 0 && slot.source < numModSources ? sources[slot.source] : 0.0f;

    // The exp curve squares the value but keeps its sign: -0.5 becomes -0.25.
    if (slot.curve == 1)
        v = v * std::abs (v);

    const float output = slot.amount * v;
    result.slotOutputs[i] = output;

    if (slot.destination == modDestAmp)
    {
        const float depth = std::abs (slot.amount);
        // With depth d, a positive amount gives (1 - d) + d v and a negative amount gives (1 - d)
        // + d (1 - v). Example: amount 0.5 and v 0.2 give 0.6, while amount -0.5 gives 0.9.
        // Several amp slots multiply together.
        result.ampFactor *= (1.0f - depth) + depth * (slot.amount >= 0.0f ? v : 1.0f - v);
    }
    else if (slot.destination > 0 && slot.destination < numModDestinations)
    {
        // The sum is in the destination's unit: amount 0.5 with v 1 on cutoff adds 24 semitones.
        result.sums[slot.destination] += output * modDestinationScale (slot.destination);
    }
}
} // namespace

ActiveModSlots findActiveModSlots (const ModSlot (&slots)[numModSlots]) noexcept
{
    ActiveModSlots active;
    for (int i = 0; i < numModSlots; ++i)
    {
        const auto& slot = slots[i];
        if (! isActive (slot))
            continue;

        // There is at most one entry per slot, so count never passes numModSlots.
        auto& e = active.entries[active.count++];
        e.slot = i;
        e.source = slot.source > 0 && slot.source < numModSources ? slot.source : -1;
        e.amp = slot.destination == modDestAmp;
        // The sum index is -1 for amp and for destinations out of range, so such entries add to no
        // sum.
        e.sum = ! e.amp && slot.destination > 0 && slot.destination < numModDestinations ? slot.destination : -1;
        e.squared = slot.curve == 1;
        e.amount = slot.amount;
        e.depth = std::abs (slot.amount);
        e.scale = e.sum >= 0 ? modDestinationScale (slot.destination) : 0.0f;
    }
    return active;
}

void evaluateActiveModSlots (const ActiveModSlots& active, const float (&sources)[numModSources], ModResult& result) noexcept
{
    // As addSlot for each, step for step.
    result.ampFactor = 1.0f;
    // Only the sums that active entries add into are reset. Slot outputs are not cleared, because
    // each active entry overwrites its own.
    for (int k = 0; k < active.count; ++k)
        if (active.entries[k].sum >= 0)
            result.sums[active.entries[k].sum] = 0.0f;

    for (int k = 0; k < active.count; ++k)
    {
        const auto& e = active.entries[k];
        float v = e.source >= 0 ? sources[e.source] : 0.0f;
        if (e.squared)
            v = v * std::abs (v);

        const float output = e.amount * v;
        result.slotOutputs[e.slot] = output;

        if (e.amp)
            result.ampFactor *= (1.0f - e.depth) + e.depth * (e.amount >= 0.0f ? v : 1.0f - v);
        else if (e.sum >= 0)
            result.sums[e.sum] += output * e.scale;
    }
}

void evaluateModMatrix (const ModSlot (&slots)[numModSlots], const float (&sources)[numModSources], ModResult& result) noexcept
{
    // Every sum and every slot output is cleared here, so slots that are now inactive read 0.
    std::fill (std::begin (result.sums), std::end (result.sums), 0.0f);
    std::fill (std::begin (result.slotOutputs), std::end (result.slotOutputs), 0.0f);
    result.ampFactor = 1.0f;

    for (int i = 0; i < numModSlots; ++i)
        if (isActive (slots[i]))
            addSlot (slots[i], i, sources, result);
}
