#pragma once

#include "ModeCrossfade.h"

#include <cstring>
#include <emmintrin.h>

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
    // True when `other` would filter any input exactly as this one does.
    bool hasSameState (const VoiceFilter& other) const noexcept;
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

inline bool VoiceFilter::phasePairRuns (const VoiceFilter& first, const VoiceFilter& second) noexcept
{
    return ! (first.fade.isFading() || second.fade.isFading() || first.fade.getCurrent() != phase || second.fade.getCurrent() != phase
              || first.phaseFeedback != second.phaseFeedback
              || std::memcmp (first.coefficients.allPass, second.coefficients.allPass, sizeof (first.coefficients.allPass)) != 0);
}

// Inline: the engine calls it every sample.
inline void VoiceFilter::processPairTwoSteps (VoiceFilter& first, VoiceFilter& second, float (&x)[2][2]) noexcept
{
    if (! phasePairRuns (first, second))
    {
        for (auto& step : x)
        {
            step[0] = first.process (step[0]);
            step[1] = second.process (step[1]);
        }
        return;
    }

    // processPair's phase model twice, the states held in registers between the steps.
    const auto pair = [] (const float& a, const float& b) { return _mm_unpacklo_ps (_mm_load_ss (&a), _mm_load_ss (&b)); };
    const auto split = [] (__m128 v, float& a, float& b)
    {
        _mm_store_ss (&a, v);
        _mm_store_ss (&b, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    };

    __m128 a[6], s[6];
    for (int i = 0; i < 6; ++i)
        a[i] = _mm_set1_ps (first.coefficients.allPass[i]);

    // The six state pairs: lanes 0 and 1 of s[i] are the two filters' state i.
    {
        const __m128 first03 = _mm_loadu_ps (first.phaseS), second03 = _mm_loadu_ps (second.phaseS);
        const __m128 first45 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (first.phaseS + 4));
        const __m128 second45 = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (second.phaseS + 4));
        s[0] = _mm_unpacklo_ps (first03, second03);
        s[1] = _mm_movehl_ps (s[0], s[0]);
        s[2] = _mm_unpackhi_ps (first03, second03);
        s[3] = _mm_movehl_ps (s[2], s[2]);
        s[4] = _mm_unpacklo_ps (first45, second45);
        s[5] = _mm_movehl_ps (s[4], s[4]);
    }

    const __m128 feedback = _mm_set1_ps (first.phaseFeedback);
    __m128 last = pair (first.phaseLastOutput, second.phaseLastOutput);

    for (auto& step : x)
    {
        const __m128 in = pair (step[0], step[1]);
        __m128 u = _mm_sub_ps (in, _mm_mul_ps (feedback, last));

        for (int i = 0; i < 6; ++i)
        {
            const __m128 y = _mm_sub_ps (s[i], _mm_mul_ps (a[i], u));
            s[i] = _mm_add_ps (u, _mm_mul_ps (a[i], y));
            u = y;
        }

        last = u;
        split (_mm_mul_ps (_mm_set1_ps (0.5f), _mm_add_ps (in, u)), step[0], step[1]);
    }

    {
        const __m128 pairs01 = _mm_movelh_ps (s[0], s[1]);   // first 0, second 0, first 1, second 1
        const __m128 pairs23 = _mm_movelh_ps (s[2], s[3]);
        const __m128 pairs45 = _mm_movelh_ps (s[4], s[5]);
        _mm_storeu_ps (first.phaseS, _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (second.phaseS, _mm_shuffle_ps (pairs01, pairs23, _MM_SHUFFLE (3, 1, 3, 1)));
        const __m128 last45 = _mm_shuffle_ps (pairs45, pairs45, _MM_SHUFFLE (3, 1, 2, 0));   // first 4, 5, second 4, 5
        _mm_storel_pi (reinterpret_cast<__m64*> (first.phaseS + 4), last45);
        _mm_storeh_pi (reinterpret_cast<__m64*> (second.phaseS + 4), last45);
    }
    split (last, first.phaseLastOutput, second.phaseLastOutput);
}
