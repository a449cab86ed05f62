#pragma once

#include "ModeCrossfade.h"

// The voice filter: four models in one object, each with its own state.
//   ladder - four trapezoidal one-pole low-pass sections, tanh feedback, input gain compensation
//   diode  - the same cascade with asymmetric feedback saturation and a partial 30 Hz high-pass
//   state  - four-pole low-pass with feedback from its last stage
//   phase  - six all-pass stages with feedback mixed with the input (notches)
// A model change is crossfaded with equal power over the fade length.
class VoiceFilter
{
public:
    enum Model { ladder = 0, diode = 1, state = 2, phase = 3 };

    // Coefficients depend only on the cutoff and the rate, so the engine computes them once
    // per sample and hands the same set to all four filter instances.
    struct Coefficients
    {
        float g = 0.0f;                 // G / (1 + G) of the one-pole sections
        float bigG = 0.0f;              // the prewarped gain G = tan(pi fc / rate)
        float highPass = 0.0f;          // diode's 30 Hz one-pole coefficient
        float allPass[6] {};            // phase model's all-pass coefficients
    };

    // withAllPass false leaves the phase model's coefficients at 0 (for when no filter runs it).
    static Coefficients makeCoefficients (float cutoffHz, double sampleRate, bool withAllPass = true) noexcept;

    // What the coefficients take from the rate, worked out once for a run of cutoffs.
    struct RateTerms
    {
        bool valid = false;             // a rate above 0
        float nyquistLimit = 20.0f;     // the highest cutoff
        float halfOverRate = 0.0f;      // 0.5 / rate
        float highPass = 0.0f;
    };

    static RateTerms makeRateTerms (double sampleRate) noexcept;
    // makeCoefficients (cutoffHz, rate, withAllPass) for the rate of `terms`.
    static Coefficients makeCoefficients (float cutoffHz, const RateTerms& terms, bool withAllPass) noexcept;

    // Sets the rate, clears every state, stops any fade.
    void prepare (double sampleRate, int fadeLength) noexcept;
    // Clears every model's state and stops any fade, keeping the model and coefficients.
    void clear() noexcept;

    void setCutoff (float cutoffHz) noexcept { coefficients = makeCoefficients (cutoffHz, sampleRate); }
    void setCoefficients (const Coefficients& c) noexcept { coefficients = c; }
    // Resonance 0..1 to every model's feedback.
    void setResonance (float r) noexcept;

    void setModel (int newModel) noexcept;             // starts a crossfade when it differs
    void setModelImmediately (int newModel) noexcept;  // note-on: no fade
    int getModel() const noexcept { return fade.getCurrent(); }
    // True when `whichModel` runs now: selected, or being faded out.
    bool runsModel (int whichModel) const noexcept
    {
        return fade.getCurrent() == whichModel || (fade.isFading() && fade.getPrevious() == whichModel);
    }

    float process (float x) noexcept
    {
        return fade.isFading() ? processFading (x) : processModel (fade.getCurrent(), x);
    }

    float processModel (int whichModel, float x) noexcept;

    // One sample of each of two filters (the engine's left and right): exactly what `process`
    // gives for each. Two phase models with the same settings run as two lanes of one vector.
    static void processPair (VoiceFilter& first, VoiceFilter& second, float& x1, float& x2) noexcept;

    // Two samples of each of the two, x[step][0] through the first, x[step][1] through the
    // second: exactly what processPair gives for step 0 and then step 1.
    static void processPairTwoSteps (VoiceFilter& first, VoiceFilter& second, float (&x)[2][2]) noexcept;

private:
    static bool phasePairRuns (const VoiceFilter& first, const VoiceFilter& second) noexcept;
    float processFading (float x) noexcept;

    ModeCrossfade fade;
    double sampleRate = 44100.0;
    Coefficients coefficients = makeCoefficients (1000.0f, 44100.0);

    float ladderK = 0.0f, diodeK = 0.0f, stateK = 0.0f, phaseFeedback = 0.0f;
    float ladderS[4] {}, diodeS[4] {}, stateS[4] {};
    float diodeHighPassState = 0.0f;
    float phaseLastOutput = 0.0f;
    float phaseS[6] {};
};
