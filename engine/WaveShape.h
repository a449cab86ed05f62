#pragma once

#include <array>

// The nine phase-distortion waves, in the order of the wave choice list.
enum WaveIndex
{
    waveSaw = 0,
    waveSquare,
    wavePulse,
    waveSinePulse,
    waveHalfSine,
    waveResSaw,
    waveResTriangle,
    waveResTrapezoid,
    wavePwm,
    numWaves
};

// Every caller uses the same resonance ratio for the resonant waves.
constexpr float kResonanceRatio = 16.0f;

// One sample of wave `wave` at `phase` (0..1) with distortion `dcw` (0 = plain cosine,
// 1 = full). Returns about -1..1; 0 for an index outside 0..8. Pure.
float waveShape (int wave, float phase, float dcw, float resonanceRatio) noexcept;

// Per-wave gains that level every wave at full distortion to the saw's loudness.
// Built once; call it before the audio thread needs it (the engine does so on construction).
const std::array<float, numWaves>& waveNormGains();

// Two-sample polynomial band-limited step residual for a falling unit-height-2 step at
// phase 0 (the saw's wrap): t is the phase 0..1, dt the phase increment.
float polyBlep (float t, float dt) noexcept;
