#pragma once

#include "Envelope.h"
#include "PdOscillator.h"
#include "WaveShape.h"

#include <emmintrin.h>

// The engine's four phase-distortion oscillators - 1 left, 1 right, 2 left, 2 right - as the
// four lanes of one vector. Lane for lane it gives, bit for bit, what four PdOscillators
// give when run one after the other in that order, with hard-sync partners 1 left <-> 2 left
// and 1 right <-> 2 right: oscillator 1 restarts where oscillator 2 wrapped on the sample
// before, oscillator 2 where oscillator 1 wrapped on the same sample. Oscillator 1's lanes
// share a wave and a sync switch, as do oscillator 2's.
class OscillatorQuad
{
public:
    static constexpr int numLanes = 4;

    OscillatorQuad();

    // As PdOscillator::prepare for every lane.
    void prepare (double sampleRate) noexcept;
    void setDriftSeed (int lane, juce::int64 seed) noexcept { drift[lane].setSeed (seed); }

    // Per oscillator (0 or 1), both its lanes.
    void setWave (int oscillator, int newWave, float normalisationGain) noexcept;
    void setSyncEnabled (int oscillator, bool enabled) noexcept { syncEnabled[oscillator] = enabled; }

    // Per lane, every base-rate sample.
    void setFrequency (int lane, float hz) noexcept      { frequency[lane] = hz; }
    void setDcwDepth (int lane, float depth) noexcept    { dcwDepth[lane] = depth; }
    void setDriftAmount (int lane, float amount) noexcept { driftAmount[lane] = amount; }
    void setPulseWidth (int lane, float width) noexcept  { pulseWidth[lane] = width; }

    void setPhase (int lane, float newPhase) noexcept;
    Envelope& getDcwEnvelope (int lane) noexcept { return dcwEnvelope[lane]; }

    // As PdOscillator::copyStateFrom from one lane to another (drift generator and state stay).
    void copyLane (int from, int to) noexcept;

    // True when lane `b` would go on giving exactly what lane `a` gives, for as long as both
    // get the same settings and neither drifts: they share all the state that carries from one
    // sample to the next. Frequency, depth, width, drift amount and increment are set afresh
    // every sample, and the drift's own state counts only while drifting.
    bool lanesMatch (int a, int b) const noexcept;

    // The next sample of every lane; oscillator 1's lanes are computed only when audible1,
    // oscillator 2's when audible2 (0 otherwise), as nextSample (audible) does.
    void nextSamples (bool audible1, bool audible2, float (&out)[numLanes]) noexcept;

    // The next samples of the left lanes only (oscillator 1 left and 2 left), for linked
    // channels: the right lanes stand still until they are copied from the left.
    void nextLeftSamples (bool audible1, bool audible2, float& out1, float& out2) noexcept;

private:
    float evaluate (int lane, float atPhase) noexcept;
    void refreshSetting (int lane) noexcept;
    void syncLane (int lane, bool partnerWrapped, float partnerWrapFraction, bool audible) noexcept;
    template <bool leftOnly>
    __m128 nextLanes (bool audible1, bool audible2) noexcept;

    alignas (16) float phase[numLanes] {};
    alignas (16) float increment[numLanes] {};
    alignas (16) float frequency[numLanes] {};
    alignas (16) float dcwDepth[numLanes] { 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) float normGain[numLanes] { 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (16) float driftState[numLanes] {};
    alignas (16) float driftAmount[numLanes] {};
    alignas (16) float pulseWidth[numLanes] { 0.5f, 0.5f, 0.5f, 0.5f };
    alignas (16) float wrapFraction[numLanes] {};
    alignas (16) float delayedOutput[numLanes] {};
    alignas (16) float currentDcw[numLanes] {};
    alignas (16) float settingA[numLanes] {};
    alignas (16) float settingB[numLanes] {};
    float settingDcw[numLanes] { -1.0f, -1.0f, -1.0f, -1.0f };

    // The four-lane wave settings of the last two waves evaluated, with the distortions
    // (bit patterns) they were made for: they move only while a DCW envelope does.
    struct LaneSettings
    {
        __m128i dcwBits = _mm_set1_epi32 (-1);
        __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
        int wave = -1;
    };
    LaneSettings laneSettings[2];
    int settingWave[numLanes] { -1, -1, -1, -1 };

    int wave[2] {};               // per oscillator
    bool syncEnabled[2] {};
    int wrappedLanes = 0;         // bit per lane: wrapped on the last sample
    int syncedLanes = 0;          // bit per lane: restarted by hard sync on this sample
    float syncStep[numLanes] {}, sinceSync[numLanes] {};

    double sampleRate = 44100.0;
    float reciprocalRate = 1.0f / 44100.0f;
    float driftCoefficient = 0.0f;
    float driftNoiseScale = 0.0f;

    Envelope dcwEnvelope[numLanes];
    PdOscillator::DriftRandom drift[numLanes];
};
