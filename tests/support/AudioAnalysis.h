#pragma once

#include <cmath>
#include <vector>

// Measurements on rendered audio shared by the tests.
namespace analysis
{
float rms (const float* samples, int count);
float peak (const float* samples, int count);
bool allFinite (const float* samples, int count);

// Magnitude of the frequency component at `hz` (a single-bin DFT with a Hann window),
// relative to a full-scale sine at that frequency (a sine of amplitude A gives about A).
float toneMagnitude (const float* samples, int count, double sampleRate, double hz);

// Frequency of the strongest spectral peak between minHz and maxHz, refined by
// parabolic interpolation of a Hann-windowed DFT scan.
double dominantFrequency (const float* samples, int count, double sampleRate, double minHz, double maxHz);

// Frequency estimated from upward zero crossings (interpolated) over the whole span.
double zeroCrossingFrequency (const float* samples, int count, double sampleRate);

// Largest absolute difference between neighbouring samples.
float maxStep (const float* samples, int count);

// Power spectrum (|X|^2 of a Hann-windowed FFT of the next power of two >= count, zero padded).
std::vector<float> powerSpectrum (const float* samples, int count);

// The share of the power that lies above `hz` (from a power spectrum), in dB: how bright a
// sound is, whatever its level.
double powerShareAbove (const float* samples, int count, double sampleRate, double hz);

inline float decibels (float gain) { return gain > 0.0f ? 20.0f * std::log10 (gain) : -200.0f; }
} // namespace analysis
