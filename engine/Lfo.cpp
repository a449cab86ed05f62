/*
 * Sets up the LFO and handles its parameters, and maps a normalised rate to a tempo division.
 * prepare, update and setTempo each store their inputs and then call recomputeIncrement, which
 * turns either the free rate or the synced division into a phase step per sample. The
 * sample-and-hold value is redrawn from the seeded generator when the shape turns to
 * sample-and-hold and when the phase is restarted.
 */
#include "Lfo.h"
#include "FastTrig.h"

#include <algorithm>
#include <cmath>

const SyncDivision lfoSyncDivisions[10] = {
    { "1/1", 4.0f },        { "1/2", 2.0f },  { "1/3", 4.0f / 3.0f }, { "1/4", 1.0f },   { "1/6", 2.0f / 3.0f },
    { "1/8", 0.5f },        { "1/12", 1.0f / 3.0f }, { "1/16", 0.25f }, { "1/24", 1.0f / 6.0f }, { "1/32", 0.125f },
};

int syncDivisionIndex (float normalisedRate) noexcept
{
    const float position = std::isnan (normalisedRate) ? 0.0f : std::clamp (normalisedRate, 0.0f, 1.0f);
    // Example: 0.5 gives 4.5, which rounds to 5, the "1/8" division of half a beat.
    return std::clamp ((int) std::round (position * 9.0f), 0, 9);
}

float syncDivisionBeats (float normalisedRate) noexcept
{
    return lfoSyncDivisions[syncDivisionIndex (normalisedRate)].beats;
}

Lfo::Lfo() = default;

void Lfo::prepare (double baseRate) noexcept
{
    sampleRate = baseRate;
    // A rate of zero or below gives a reciprocal of 0, so the increment is 0 and the phase stands
    // still.
    reciprocalRate = baseRate > 0.0 ? (float) (1.0 / baseRate) : 0.0f;
    phase = 0.0f;
    heldValue = 0.0f;
    random.setSeed (0x10f010f);
    recomputeIncrement();
}

void Lfo::update (float newFreeRate, float normalisedRate, float phaseDegrees, int rawShape, bool isSynced) noexcept
{
    freeRate = std::clamp (newFreeRate, 0.001f, 200.0f);
    syncLength = std::clamp (syncDivisionBeats (normalisedRate), 1.0f / 32.0f, 16.0f);

    const int newShape = std::clamp (rawShape, 0, 3);
    if (newShape != shape && rawShape >= sampleAndHold)
        drawHeldValue();
    shape = newShape;

    synced = isSynced;
    recomputeIncrement();
    // The offset is kept in turns: 90 degrees gives 0.25.
    phaseOffset = phaseDegrees / 360.0f;
}

void Lfo::setTempo (float bpm) noexcept
{
    tempo = bpm > 0.0f && std::isfinite (bpm) ? bpm : 120.0f;
    recomputeIncrement();
}

void Lfo::recomputeIncrement() noexcept
{
    // Example: 120 bpm at "1/4" (one beat) gives 2 Hz, which at a base rate of 48000 is a step of
    // about 4.17e-5 turns.
    const float hz = synced ? (syncLength > 0.0f ? tempo / 60.0f / syncLength : 0.0f) : freeRate;
    increment = hz * reciprocalRate;
}

void Lfo::restartPhase (float turns) noexcept
{
    // Wraps into [0, 1): -0.25 turns gives 0.75.
    phase = turns - std::floor (turns);
    heldValue = 0.0f;
    if (shape == sampleAndHold)
        drawHeldValue();
}

void Lfo::drawHeldValue() noexcept
{
    heldValue = 2.0f * random.nextFloat() - 1.0f;
}
