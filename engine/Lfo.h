#pragma once

#include "FastTrig.h"

#include <juce_core/juce_core.h>

struct SyncDivision
{
    const char* label;
    float beats;   // quarter notes per cycle
};

// The ten tempo divisions, from "1/1" (four beats) to "1/32".
extern const SyncDivision lfoSyncDivisions[10];

// The division chosen by a normalised lfo1Rate value: round (clamp (value, 0, 1) x 9), halves
// away from zero; a value that is not a number counts as 0.
int syncDivisionIndex (float normalisedRate) noexcept;

// Beats of that division.
float syncDivisionBeats (float normalisedRate) noexcept;

// The engine's LFO: sine, triangle, square or sample-and-hold, free-running in Hz or
// locked to the tempo at one of the divisions.
class Lfo
{
public:
    enum Shape { sine = 0, triangle = 1, square = 2, sampleAndHold = 3 };

    Lfo();

    void prepare (double baseRate) noexcept;   // phase 0, held value 0, new seed, increment recomputed

    // freeRate in Hz; normalisedRate is the lfo1Rate value's position in its range (division choice);
    // phaseDegrees the phase offset; rawShape and synced as read from the parameters.
    void update (float freeRate, float normalisedRate, float phaseDegrees, int rawShape, bool synced) noexcept;
    void setTempo (float bpm) noexcept;

    void restartPhase (float turns) noexcept;

    // The shape's value at the current phase (with the offset), -1..1.
    float currentValue() const noexcept;
    // Advances one sample; a wrap draws a new held value for sample-and-hold.
    void advance() noexcept;

    float getIncrement() const noexcept { return increment; }
    float getPhase() const noexcept     { return phase; }
    int getShape() const noexcept       { return shape; }

private:
    void recomputeIncrement() noexcept;
    void drawHeldValue() noexcept;

    double sampleRate = 44100.0;
    float reciprocalRate = 1.0f / 44100.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    float freeRate = 1.0f;
    float tempo = 120.0f;
    float phaseOffset = 0.0f;
    float heldValue = 0.0f;
    int shape = sine;
    float syncLength = 0.5f;
    bool synced = false;
    juce::Random random { 0xC0FFEE };
};

// Inline: the engine calls both every sample.
inline float Lfo::currentValue() const noexcept
{
    const float shifted = phase + phaseOffset;
    const float p = shifted - fasttrig::floorOf (shifted);

    switch (shape)
    {
        case sine:          return fasttrig::sinTurns (p);
        case triangle:      return p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p;
        case square:        return p < 0.5f ? 1.0f : -1.0f;
        case sampleAndHold: return heldValue;
        default:            return 0.0f;
    }
}

inline void Lfo::advance() noexcept
{
    phase += increment;

    if (phase >= 1.0f)
    {
        phase = fasttrig::fractionOfPositive (phase);
        if (shape == sampleAndHold)
            drawHeldValue();
    }
}
