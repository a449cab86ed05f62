#pragma once

#include <atomic>
#include <cmath>

// Modulation sources, in the order of the source choice list.
enum ModSource
{
    modSourceOff = 0, modSourceVelocity, modSourceKey, modSourceModWheel, modSourceAftertouch,
    modSourceLfo1, modSourceDcwEnv1, modSourceDcwEnv2,
    numModSources
};

// Modulation destinations, in the order of the destination choice list.
enum ModDestination
{
    modDestOff = 0, modDestCutoff, modDestDrive, modDestAmp, modDestOsc1Dcw, modDestOsc2Dcw,
    modDestSubLevel, modDestPitch, modDestOsc1Level, modDestOsc2Level, modDestOsc2Detune,
    modDestOsc2DetuneHz, modDestOsc2Phase, modDestSubDcw, modDestResonance, modDestFilterEnv,
    modDestDrift, modDestLfo1Rate, modDestLfo1Depth, modDestOutput, modDestNoiseLevel,
    modDestOsc1Pw, modDestOsc2Pw,
    numModDestinations
};

constexpr int numModSlots = 4;

// One slot as read from its parameters at the start of a chunk.
struct ModSlot
{
    int source = 0;
    int destination = 0;
    float amount = 0.0f;   // -1..1
    int curve = 0;         // 0 lin, 1 exp
};

// Pointers to one slot's four raw parameter values (null when missing).
struct MatrixSlotRefs
{
    std::atomic<float>* source = nullptr;
    std::atomic<float>* destination = nullptr;
    std::atomic<float>* amount = nullptr;
    std::atomic<float>* curve = nullptr;

    ModSlot read() const noexcept;
};

// The matrix's output for one sample: per-destination sums already in each
// destination's unit (semitones, dB, cents, Hz, degrees or plain amounts), the
// multiplicative amp factor, and every slot's raw output for the knob rings.
struct ModResult
{
    float sums[numModDestinations] {};
    float ampFactor = 1.0f;
    float slotOutputs[numModSlots] {};
};

// How far one unit of slot output moves each destination (amp is multiplicative: 0).
float modDestinationScale (int destination) noexcept;

// Evaluates the four slots against this sample's source values.
void evaluateModMatrix (const ModSlot (&slots)[numModSlots], const float (&sources)[numModSources], ModResult& result) noexcept;

// The slots that can contribute (source, destination and amount all set), in slot order,
// with what each takes from its settings, worked out once for as long as the slots stay.
struct ActiveModSlots
{
    struct Entry
    {
        int slot = 0;
        int source = -1;        // index into the sources; -1 reads 0
        int sum = -1;           // destination summed into; -1 for none (amp, or out of range)
        bool amp = false;
        bool squared = false;   // exp curve
        float amount = 0.0f, depth = 0.0f, scale = 0.0f;
    };

    int count = 0;
    Entry entries[numModSlots] {};
};

ActiveModSlots findActiveModSlots (const ModSlot (&slots)[numModSlots]) noexcept;

// evaluateModMatrix for a result that holds nothing but what the same active slots left in
// it (or is fresh): only their entries are cleared and summed again, in the same order, so
// the result is the same, at the cost of the slots that run.
void evaluateActiveModSlots (const ActiveModSlots& active, const float (&sources)[numModSources], ModResult& result) noexcept;

// A linear gain modulated by a decibel sum: unchanged at 0 dB, silenced at -90 dB or below.
inline float applyDecibelModulation (float gain, float decibels) noexcept
{
    if (decibels == 0.0f)
        return gain;
    if (decibels <= -90.0f)
        return 0.0f;
    return gain * std::pow (10.0f, decibels / 20.0f);
}
