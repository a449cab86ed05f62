#include "HalfBandDownsampler.h"
#include "SimdConstant.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <iterator>
#include <vector>

HalfBandDownsampler::HalfBandDownsampler (float transitionWidth, float stopbandDb)
{
    auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);

    // The stages in the order JUCE's stage keeps them: the direct path's all-passes, then the
    // delayed path's after its leading delay; the second half of that list is the delayed path.
    std::vector<float> coefficients;
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    const int numStages = (int) coefficients.size();
    const int delayedStages = numStages / 2;
    const int directStages = numStages - delayedStages;

    // The direct path has as many stages as the delayed one, or one more, which runs first.
    hasExtraDirectStage = directStages > delayedStages;
    const int offset = hasExtraDirectStage ? 1 : 0;
    if (hasExtraDirectStage)
        extraDirectAlpha = coefficients[0];

    // Far more stages than any transition width and stop band this engine asks for need.
    numShared = std::min (delayedStages, maxSharedStages);
    jassert (numShared == delayedStages);

    for (int n = 0; n < numShared; ++n)
    {
        const float direct = coefficients[(size_t) (n + offset)];
        const float delayed = coefficients[(size_t) (directStages + n)];
        alphas[n] = _mm_setr_ps (direct, direct, delayed, delayed);
    }

    reset();
}

void HalfBandDownsampler::reset() noexcept
{
    std::fill (std::begin (states), std::end (states), _mm_setzero_ps());
    extraDirectState = _mm_setzero_ps();
    delay = _mm_setzero_ps();
}

QUARVEX_AVX_CLONES void HalfBandDownsampler::process (const float* oversampled, float* left, float* right, int n) noexcept
{
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 extraAlpha = _mm_set1_ps (extraDirectAlpha);

    for (int i = 0; i < n; ++i)
    {
        __m128 x = _mm_loadu_ps (oversampled + 4 * i);

        if (hasExtraDirectStage)
        {
            const __m128 y = _mm_add_ps (_mm_mul_ps (extraAlpha, x), extraDirectState);
            extraDirectState = _mm_sub_ps (x, _mm_mul_ps (extraAlpha, y));
            x = _mm_shuffle_ps (y, x, _MM_SHUFFLE (3, 2, 1, 0));   // direct lanes filtered, delayed lanes as they were
        }

        for (int s = 0; s < numShared; ++s)
        {
            const __m128 y = _mm_add_ps (_mm_mul_ps (alphas[s], x), states[s]);
            states[s] = _mm_sub_ps (x, _mm_mul_ps (alphas[s], y));
            x = y;
        }

        // Output: (the delayed path's previous output + the direct path's output) / 2.
        const __m128 out = _mm_mul_ps (_mm_add_ps (delay, x), half);
        left[i] = _mm_cvtss_f32 (out);
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, _MM_SHUFFLE (1, 1, 1, 1)));
        delay = _mm_movehl_ps (delay, x);
    }

    // As JUCE's stage does after each block: states within 1e-8 of zero (or not a number) become 0.
    const __m128 limit = _mm_set1_ps (1.0e-8f);
    const __m128 negativeLimit = _mm_set1_ps (-1.0e-8f);
    const auto snap = [&] (__m128& v)
    {
        const __m128 keep = _mm_or_ps (_mm_cmplt_ps (v, negativeLimit), _mm_cmpgt_ps (v, limit));
        v = _mm_and_ps (v, keep);
    };

    for (auto& state : states)
        snap (state);
    snap (extraDirectState);
}
