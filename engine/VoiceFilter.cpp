/*
 * Filters one voice's audio through one of four models, each keeping its own state, so a model
 * change can crossfade without restarting either side. makeRateTerms turns a rate into terms.
 * makeCoefficients turns a cutoff plus those terms into one Coefficients set, which
 * setCoefficients can hand to several filters. setResonance maps one 0..1 value onto each model's
 * feedback. process runs the selected model, or both the outgoing and incoming ones through
 * processFading. processPair runs two filters' phase models as two lanes of one SSE vector when
 * phasePairRuns allows, else falls back to process.
 */
#include "VoiceFilter.h"
#include "SameBits.h"
#include "SimdConstant.h"
#include "FastTrig.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

namespace
{
constexpr double pi = 3.141592653589793;

// 4^(1/5) rounded to float (1.31950796), what std::pow (4.0f, 0.2f) gives.
constexpr float allPassCornerRatio = 0x1.51cb46p+0f;

// One trapezoidal one-pole low-pass section.
inline float onePole (float in, float& s, float g) noexcept
{
    // s holds the section's state between samples; v is the step from state to input scaled by g =
    // G / (1 + G).
    const float v = (in - s) * g;
    const float out = v + s;
    s = out + v;
    return out;
}

inline float cascade (float in, float (&s)[4], float g) noexcept
{
    // Each section's output is the next one's input, and each section updates its own slot of s.
    return onePole (onePole (onePole (onePole (in, s[0], g), s[1], g), s[2], g), s[3], g);
}

// What the cascade would output for a zero input: the feedback estimate.
inline float zeroInputResponse (const float (&s)[4], float g, float bigG) noexcept
{
    return (g * g * g * s[0] + g * g * s[1] + g * s[2] + s[3]) / (1.0f + bigG);
}
} // namespace

VoiceFilter::RateTerms VoiceFilter::makeRateTerms (double rate) noexcept
{
    RateTerms terms;

    // A rate of 0 or below leaves valid false, so makeCoefficients returns all-zero coefficients.
    if (rate <= 0.0)
        return terms;

    terms.valid = true;
    // The max keeps the cutoff clamp range from inverting at very low rates: at 48000 the limit is
    // 21600, but below about 44.4 Hz it stays 20.
    terms.nyquistLimit = (float) std::max (20.0, 0.45 * rate);
    terms.halfOverRate = (float) (0.5 / rate);   // tan (pi f / rate) = tanTurns (f / (2 rate))
    // At 48000 this is about 0.00393; the clamp keeps the diode's one-pole update in 0..1.
    terms.highPass = (float) std::clamp (2.0 * pi * 30.0 / rate, 0.0, 1.0);
    return terms;
}

VoiceFilter::Coefficients VoiceFilter::makeCoefficients (float cutoffHz, double rate, bool withAllPass) noexcept
{
    return makeCoefficients (cutoffHz, makeRateTerms (rate), withAllPass);
}

QUARVEX_AVX_CLONES VoiceFilter::Coefficients VoiceFilter::makeCoefficients (float cutoffHz, const RateTerms& terms, bool withAllPass) noexcept
{
    Coefficients c;

    if (! terms.valid)
        return c;

    const float nyquistLimit = terms.nyquistLimit;
    const float halfOverRate = terms.halfOverRate;
    const auto clampCutoff = [nyquistLimit] (float f) { return std::clamp (f, 20.0f, nyquistLimit); };

    const float fc = clampCutoff (cutoffHz);
    c.highPass = terms.highPass;

    // Without the all-pass set, one scalar tangent gives G and the phase coefficients stay 0.
    if (! withAllPass)
    {
        c.bigG = fasttrig::tanTurns (halfOverRate * fc);
        c.g = c.bigG / (1.0f + c.bigG);
        return c;
    }

    // Six all-pass corners spread evenly on a log scale from half to twice the cutoff: a
    // ratio of 4^(1/5) from one to the next (the cutoff is at least 20 Hz, so its half is
    // never below 1). The seven tangents go four at a time.
    float corner = fc / 2.0f;
    // Slot 0 holds the cutoff itself (for G), slots 1..6 the all-pass corners. Slot 7 copies slot
    // 6 only to fill the second vector, and its result is discarded. For fc = 1000 the corners run
    // about 500, 660, 871, 1149, 1516, 2000.
    alignas (16) float corners[8];
    corners[0] = fc;

    for (int i = 0; i < 6; ++i)
    {
        corners[i + 1] = corner;
        corner *= allPassCornerRatio;
    }

    corners[7] = corners[6];

    // halfOverRate * clampCutoff (corner), four at a time (the cutoff is clamped already).
    const auto arguments = [&] (const float* four)
    {
        // Corners can leave the range: for fc = 20 the lowest corners sit below 20 and are raised
        // to 20, and near the top 2 fc is cut to the Nyquist limit.
        const __m128 clamped = _mm_min_ps (_mm_set1_ps (nyquistLimit), _mm_max_ps (_mm_set1_ps (20.0f), _mm_load_ps (four)));
        return _mm_mul_ps (_mm_set1_ps (halfOverRate), clamped);
    };

    const __m128 one = _mm_set1_ps (1.0f);
    alignas (16) float tangents[8];
    const __m128 low = fasttrig::tanTurns (arguments (corners));
    const __m128 high = fasttrig::tanTurns (arguments (corners + 4));
    // Each corner's tangent t becomes the first-order all-pass coefficient (1 - t) / (1 + t).
    _mm_store_ps (tangents, _mm_div_ps (_mm_sub_ps (one, low), _mm_add_ps (one, low)));
    _mm_store_ps (tangents + 4, _mm_div_ps (_mm_sub_ps (one, high), _mm_add_ps (one, high)));

    // Lane 0 of low is the tangent at the clamped cutoff, the same G the scalar branch computes.
    c.bigG = _mm_cvtss_f32 (low);
    c.g = c.bigG / (1.0f + c.bigG);

    // Slots 1..6 only; slot 0 belongs to G and slot 7 is padding.
    for (int i = 0; i < 6; ++i)
        c.allPass[i] = tangents[i + 1];

    return c;
}

// The coefficients are kept as they were and still reflect the old rate until setCutoff or
// setCoefficients runs again.
void VoiceFilter::prepare (double newSampleRate, int newFadeLength) noexcept
{
    sampleRate = newSampleRate;
    fade.setLength (newFadeLength);
    clear();
}

// Every model's state is compared, not only the selected one's, because a later setModel can bring
// any of them back into play.
bool VoiceFilter::hasSameState (const VoiceFilter& other) const noexcept
{
    const auto& c = coefficients;
    const auto& o = other.coefficients;
    return fade.hasSameState (other.fade) && sameBits (sampleRate, other.sampleRate)
           && sameBits (c.g, o.g) && sameBits (c.bigG, o.bigG) && sameBits (c.highPass, o.highPass) && sameBits (c.allPass, o.allPass)
           && sameBits (ladderK, other.ladderK) && sameBits (diodeK, other.diodeK) && sameBits (stateK, other.stateK)
           && sameBits (phaseFeedback, other.phaseFeedback) && sameBits (ladderS, other.ladderS) && sameBits (diodeS, other.diodeS)
           && sameBits (stateS, other.stateS) && sameBits (diodeHighPassState, other.diodeHighPassState)
           && sameBits (phaseLastOutput, other.phaseLastOutput) && sameBits (phaseS, other.phaseS);
}

void VoiceFilter::clear() noexcept
{
    // All models are cleared, so whichever one a later switch selects starts from silence.
    std::fill (std::begin (ladderS), std::end (ladderS), 0.0f);
    std::fill (std::begin (diodeS), std::end (diodeS), 0.0f);
    std::fill (std::begin (stateS), std::end (stateS), 0.0f);
    std::fill (std::begin (phaseS), std::end (phaseS), 0.0f);
    diodeHighPassState = 0.0f;
    phaseLastOutput = 0.0f;
    fade.stop();
}

void VoiceFilter::setResonance (float r) noexcept
{
    // Each model scales r by its own maximum. For example, r = 0.5 gives ladderK 1.975, diodeK
    // 2.1, stateK 0.475 and phaseFeedback 0.475.
    r = std::clamp (r, 0.0f, 1.0f);
    ladderK = 3.95f * r;
    diodeK = 4.2f * r;
    stateK = 0.95f * r;
    phaseFeedback = 0.95f * r;
}

void VoiceFilter::setModel (int newModel) noexcept
{
    fade.change (newModel);
}

void VoiceFilter::setModelImmediately (int newModel) noexcept
{
    fade.jumpTo (newModel);
}

float VoiceFilter::processModel (int whichModel, float x) noexcept
{
    const float g = coefficients.g;

    switch (whichModel)
    {
        case ladder:
        {
            // With zero feedback, u would equal x anyway, so the estimate is skipped.
            if (ladderK == 0.0f)
                return cascade (x, ladderS, g);

            const float s = zeroInputResponse (ladderS, g, coefficients.bigG);
            // The 1 + k/2 input gain offsets the level lost to feedback; at r = 1 it is 2.975.
            // tanh caps the fed-back term at k in magnitude.
            const float u = (1.0f + 0.5f * ladderK) * x - ladderK * std::tanh (s);
            return cascade (u, ladderS, g);
        }

        case diode:
        {
            float u = x;
            if (diodeK != 0.0f)
            {
                const float s = zeroInputResponse (diodeS, g, coefficients.bigG);
                // Negative estimates saturate at -0.85 rather than -1, so the feedback is
                // asymmetric.
                u -= diodeK * (s >= 0.0f ? std::tanh (s) : 0.85f * std::tanh (s / 0.85f));
            }
            const float y = cascade (u, diodeS, g);
            // For a constant y the state settles to y, and the output settles to (y - 0.6y) * 0.95
            // = 0.38y.
            diodeHighPassState += (y - diodeHighPassState) * coefficients.highPass;
            return (y - 0.6f * diodeHighPassState) * 0.95f;
        }

        case state:
        {
            // The feedback uses the last stage's state from the previous sample, not a zero-input
            // estimate.
            const float u = stateK != 0.0f ? x - stateK * std::tanh (stateS[3]) : x;
            return 0.85f * cascade (u, stateS, g);
        }

        case phase:
        {
            float u = x - phaseFeedback * phaseLastOutput;

            for (int i = 0; i < 6; ++i)
            {
                const float a = coefficients.allPass[i];
                // This is a transposed first-order all-pass; its output u feeds the next stage.
                const float y = phaseS[i] - a * u;
                phaseS[i] = u + a * y;
                u = y;
            }

            phaseLastOutput = u;
            // Averaging dry and all-passed signals cancels where their phases oppose, which
            // produces the notches.
            return 0.5f * (x + u);
        }

        // An unknown model passes the input through unchanged.
        default:
            return x;
    }
}

void VoiceFilter::processPair (VoiceFilter& first, VoiceFilter& second, float& x1, float& x2) noexcept
{
    // The vector path broadcasts the first filter's feedback and coefficients to both lanes, so it
    // only runs when phasePairRuns finds them equal and neither filter is fading.
    if (! phasePairRuns (first, second))
    {
        x1 = first.process (x1);
        x2 = second.process (x2);
        return;
    }

    // The phase model of processModel, lane 0 the first filter, lane 1 the second.
    const auto pair = [] (const float& a, const float& b) { return _mm_unpacklo_ps (_mm_load_ss (&a), _mm_load_ss (&b)); };
    const auto split = [] (__m128 v, float& a, float& b)
    {
        _mm_store_ss (&a, v);
        // Lane 1 is shuffled down to lane 0 so store_ss can write it; lanes 2 and 3 carry zeros
        // and are never stored.
        _mm_store_ss (&b, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    };

    const __m128 x = pair (x1, x2);
    __m128 u = _mm_sub_ps (x, _mm_mul_ps (_mm_set1_ps (first.phaseFeedback), pair (first.phaseLastOutput, second.phaseLastOutput)));

    for (int i = 0; i < 6; ++i)
    {
        const __m128 a = _mm_set1_ps (first.coefficients.allPass[i]);
        const __m128 y = _mm_sub_ps (pair (first.phaseS[i], second.phaseS[i]), _mm_mul_ps (a, u));
        split (_mm_add_ps (u, _mm_mul_ps (a, y)), first.phaseS[i], second.phaseS[i]);
        u = y;
    }

    split (u, first.phaseLastOutput, second.phaseLastOutput);
    split (_mm_mul_ps (_mm_set1_ps (0.5f), _mm_add_ps (x, u)), x1, x2);
}

// Both models process every sample during the fade, so the outgoing model's state keeps evolving
// until its weight reaches zero.
float VoiceFilter::processFading (float x) noexcept
{
    const float yNew = processModel (fade.getCurrent(), x);
    const float yOld = processModel (fade.getPrevious(), x);
    const auto w = fade.next();
    return w.previous * yOld + w.current * yNew;
}
