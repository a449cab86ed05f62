/*
 * Runs the engine's four phase-distortion oscillator lanes in one SSE vector and repeats, step for
 * step, the scalar arithmetic of PdOscillator::nextSample. nextLanes does the seven steps of a
 * sample in turn: drift, hard sync, DCW, wave values, band-limiting of sync steps, advance and the
 * one-sample delayed output. Per-lane state lives in aligned arrays of four, and the wrappedLanes
 * bits carry each lane's wrap into the next sample's sync. nextSamples runs all four lanes;
 * nextLeftSamples runs only lanes 0 and 2 and leaves lanes 1 and 3 as they are.
 */
#include "OscillatorQuad.h"
#include "FastTrig.h"
#include "SameBits.h"
#include "SimdConstant.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Bitwise blend: the mask must come from a compare, all bits set or clear in each lane, or the
// lanes mix bits of both.
inline __m128 select (__m128 mask, __m128 yes, __m128 no) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, yes), _mm_andnot_ps (mask, no));
}

// std::clamp (v, lo, hi), that is v < lo ? lo : (hi < v ? hi : v), a NaN staying one.
inline __m128 clampOf (__m128 v, __m128 lo, __m128 hi) noexcept
{
    // SSE min and max return their second operand when either is NaN, so v is passed second both
    // times.
    return _mm_min_ps (hi, _mm_max_ps (lo, v));
}

// All bits set in the lanes whose bit is set in `bits`.
inline __m128 laneMask (int bits) noexcept
{
    // Example: bits 0b0101 ANDed with (1, 2, 4, 8) gives (1, 0, 4, 0); the compare then sets lanes
    // 0 and 2.
    const __m128i lanes = _mm_setr_epi32 (1, 2, 4, 8);
    return _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_set1_epi32 (bits), lanes), lanes));
}

// Lanes 0 and 1 are oscillator 1 (left, right), lanes 2 and 3 oscillator 2.
constexpr int oscillator1Lanes = 0b0011, oscillator2Lanes = 0b1100;

// nextDriftFloats loads the four seeds as two 16-byte blocks from the first seed, so each
// generator must hold only its 64-bit seed, 8 bytes after the last.
static_assert (sizeof (PdOscillator::DriftRandom) == sizeof (juce::int64), "the generators' seeds lie side by side");

// The 48-bit generators of two lanes, one in each 64-bit half: seed = (seed * 0x5deece66d + 11)
// mod 2^48, from 32-bit products (the seed's bits above 48 never reach the result).
inline __m128i nextSeeds (__m128i seed) noexcept
{
    // The multiplier is 5 * 2^32 + low; seed_hi * 5 lands at bit 64 and is dropped. Example: seed
    // 1 gives 0xdeece66d + (5 << 32) + 11 = 0x5deece678.
    const __m128i low = _mm_set1_epi32 ((int) 0xdeece66du);
    const __m128i product = _mm_mul_epu32 (seed, low);                                // seed_lo * m_lo
    const __m128i seedLow = seed;                                                     // bits 0..31 of each half
    // The upper word of each 64-bit half here is meaningless; the shift by 32 below discards it
    // and keeps only the low 32 bits of the cross terms.
    const __m128i cross = _mm_add_epi32 (_mm_mul_epu32 (_mm_srli_epi64 (seed, 32), low),       // seed_hi * m_lo
                                         _mm_add_epi32 (_mm_slli_epi32 (seedLow, 2), seedLow)); // seed_lo * 5
    const __m128i sum = _mm_add_epi64 (_mm_add_epi64 (product, _mm_slli_epi64 (cross, 32)), _mm_set_epi64x (11, 11));
    return _mm_and_si128 (sum, _mm_set1_epi64x (0xffffffffffffLL));
}

// DriftRandom::nextFloat of four generators at once, bit for bit.
inline __m128 nextDriftFloats (PdOscillator::DriftRandom (&generators)[4]) noexcept
{
    // The new seeds are stored before drawing, so the generators move on exactly as four nextFloat
    // calls would.
    auto* seeds = reinterpret_cast<__m128i*> (&generators[0].seed);
    const __m128i first = nextSeeds (_mm_loadu_si128 (seeds));
    const __m128i second = nextSeeds (_mm_loadu_si128 (seeds + 1));
    _mm_storeu_si128 (seeds, first);
    _mm_storeu_si128 (seeds + 1, second);

    // Bits 16..47 of each seed, as four unsigned words, made floats with one rounding.
    const __m128i drawnFirst = _mm_shuffle_epi32 (_mm_srli_epi64 (first, 16), _MM_SHUFFLE (3, 1, 2, 0));
    const __m128i drawnSecond = _mm_shuffle_epi32 (_mm_srli_epi64 (second, 16), _MM_SHUFFLE (3, 1, 2, 0));
    const __m128i drawn = _mm_unpacklo_epi64 (drawnFirst, drawnSecond);
    // The conversion reads words as signed, so the word is split into two 16-bit halves, each
    // converted exactly.
    const __m128 high = _mm_mul_ps (_mm_cvtepi32_ps (_mm_srli_epi32 (drawn, 16)), QUARVEX_SPLAT_PS (65536.0f));
    const __m128 low = _mm_cvtepi32_ps (_mm_and_si128 (drawn, _mm_set1_epi32 (0xffff)));
    const __m128 result = _mm_mul_ps (_mm_add_ps (high, low), QUARVEX_SPLAT_PS (1.0f / 4294967296.0f));
    const __m128 one = QUARVEX_SPLAT_PS (1.0f);
    // A word near 2^32 can round up to exactly 1.0; that lane is pulled back to the largest float
    // below 1.
    return select (_mm_cmpeq_ps (result, one), QUARVEX_SPLAT_PS (1.0f - std::numeric_limits<float>::epsilon()), result);
}
} // namespace

// The envelopes get the default rate and parameters before any prepare.
OscillatorQuad::OscillatorQuad()
{
    for (auto& envelope : dcwEnvelope)
    {
        envelope.setSampleRate (sampleRate);
        envelope.setParameters ({ 0.1f, 0.1f, 1.0f, 0.1f });
    }
}

// A rate of zero or below makes reciprocalRate and driftCoefficient 0, so every increment and
// drift step is 0. At 48 kHz the coefficient is about 3.93e-5 and driftNoiseScale about 130.
// Frequencies, the drift generators and the wave-setting caches are left as they are.
void OscillatorQuad::prepare (double newSampleRate) noexcept
{
    const bool valid = newSampleRate > 0.0;
    sampleRate = newSampleRate;
    reciprocalRate = valid ? (float) (1.0 / newSampleRate) : 0.0f;
    driftCoefficient = valid ? std::clamp ((float) (2.0 * juce::MathConstants<double>::pi * 0.3 / newSampleRate), 0.0f, 1.0f) : 0.0f;
    const double a = driftCoefficient;
    driftNoiseScale = a > 0.0 ? (float) (std::sqrt (3.0 * (2.0 - a) / a) / 3.0) : 0.0f;

    for (int lane = 0; lane < numLanes; ++lane)
    {
        phase[lane] = 0.0f;
        increment[lane] = 0.0f;
        driftState[lane] = 0.0f;
        wrapFraction[lane] = 0.0f;
        delayedOutput[lane] = 0.0f;
        dcwEnvelope[lane].setSampleRate (newSampleRate);
    }

    wrappedLanes = 0;
}

// Oscillator 0 owns lanes 0 and 1, oscillator 1 lanes 2 and 3; both lanes share the gain.
void OscillatorQuad::setWave (int oscillator, int newWave, float normalisationGain) noexcept
{
    wave[oscillator] = newWave;
    normGain[2 * oscillator] = normGain[2 * oscillator + 1] = normalisationGain;
}

// Example: -0.25 becomes 0.75; -1e-9 rounds to 1.0 after adding 1 and so becomes 0.
void OscillatorQuad::setPhase (int lane, float newPhase) noexcept
{
    phase[lane] = newPhase - std::floor (newPhase);
    if (phase[lane] >= 1.0f)
        phase[lane] = 0.0f;
}

// driftState, the drift generator and the per-sample sync values are not copied. Example: from 0
// to 1 with wrappedLanes 0b0001 clears bit 1, then sets it: 0b0011.
void OscillatorQuad::copyLane (int from, int to) noexcept
{
    phase[to] = phase[from];
    increment[to] = increment[from];
    frequency[to] = frequency[from];
    dcwDepth[to] = dcwDepth[from];
    normGain[to] = normGain[from];
    dcwEnvelope[to] = dcwEnvelope[from];
    driftAmount[to] = driftAmount[from];
    pulseWidth[to] = pulseWidth[from];
    wrapFraction[to] = wrapFraction[from];
    delayedOutput[to] = delayedOutput[from];
    currentDcw[to] = currentDcw[from];
    settingA[to] = settingA[from];
    settingB[to] = settingB[from];
    settingDcw[to] = settingDcw[from];
    settingWave[to] = settingWave[from];

    const int fromBit = 1 << from, toBit = 1 << to;
    wrappedLanes = (wrappedLanes & ~toBit) | ((wrappedLanes & fromBit) != 0 ? toBit : 0);
}

// The cached settings are compared too, because evaluate reuses them without rebuilding while DCW
// and wave repeat.
bool OscillatorQuad::lanesMatch (int a, int b) const noexcept
{
    const bool wrappedA = (wrappedLanes & (1 << a)) != 0, wrappedB = (wrappedLanes & (1 << b)) != 0;
    return wrappedA == wrappedB && sameBits (phase[a], phase[b]) && sameBits (normGain[a], normGain[b])
           && sameBits (wrapFraction[a], wrapFraction[b]) && sameBits (delayedOutput[a], delayedOutput[b])
           && sameBits (currentDcw[a], currentDcw[b]) && sameBits (settingDcw[a], settingDcw[b]) && settingWave[a] == settingWave[b]
           && sameBits (settingA[a], settingA[b]) && sameBits (settingB[a], settingB[b])
           && dcwEnvelope[a].hasSameState (dcwEnvelope[b]);
}

// A scalar cache per lane, used by evaluate around sync restarts and kept apart from the four-lane
// laneSettings. settingDcw starts at -1, so the first call with currentDcw at 0 rebuilds.
void OscillatorQuad::refreshSetting (int lane) noexcept
{
    // As PdOscillator::shapeSetting: the distortion moves only while the DCW envelope does.
    const int laneWave = wave[lane / 2];
    if (currentDcw[lane] != settingDcw[lane] || laneWave != settingWave[lane])
    {
        const auto setting = makeWaveShapeSetting (laneWave, currentDcw[lane], kResonanceRatio);
        settingA[lane] = setting.a;
        settingB[lane] = setting.b;
        settingDcw[lane] = currentDcw[lane];
        settingWave[lane] = laneWave;
    }
}

// Only sync restarts call this; its pulse has no polyBLEP, as in PdOscillator::evaluate.
float OscillatorQuad::evaluate (int lane, float atPhase) noexcept
{
    const int laneWave = wave[lane / 2];
    if (laneWave == wavePwm)
        return atPhase < pulseWidth[lane] ? 1.0f : -1.0f;

    refreshSetting (lane);
    WaveShapeSetting setting;
    setting.wave = laneWave;
    setting.a = settingA[lane];
    setting.b = settingB[lane];
    return waveShape (setting, atPhase);
}

// Example: the partner wrapped a quarter into its sample (d 0.25) and the increment is 0.01, so
// since is 0.75 and the phase restarts at 0.0075. A lane that is not audible gets a step of 0 and
// is never marked synced.
void OscillatorQuad::syncLane (int lane, bool partnerWrapped, float partnerWrapFraction, bool audible) noexcept
{
    // Step 2 of PdOscillator::nextSample; the restart's step is remembered for step 5.
    if (! partnerWrapped)
        return;

    const float d = std::clamp (partnerWrapFraction, 0.0f, 1.0f);
    const float before = audible ? evaluate (lane, phase[lane]) : 0.0f;
    const float since = 1.0f - d;
    float newPhase = since * std::abs (increment[lane]);
    newPhase = fasttrig::fractionOfPositive (newPhase);
    phase[lane] = newPhase < 1.0f ? newPhase : 0.0f;
    const float step = audible ? evaluate (lane, phase[lane]) - before : 0.0f;

    if (std::abs (step) > 1.0e-9f)
    {
        syncedLanes |= 1 << lane;
        syncStep[lane] = step;
        sinceSync[lane] = since;
    }
}

template <bool leftOnly>
__attribute__ ((always_inline)) inline __m128 OscillatorQuad::nextLanes (bool audible1, bool audible2) noexcept
{
    // With leftOnly the right lanes are worked out alongside but stand still: nothing of
    // theirs is stored, their envelopes and generators do not move.
    constexpr int runningLanes = leftOnly ? 0b0101 : 0b1111;
    // With leftOnly, the lane loops visit only lanes 0 and 2.
    constexpr int laneStep = leftOnly ? 2 : 1;
    // _mm_store_ps needs 16-byte alignment, which the arrays' alignas gives.
    const auto store = [] (float* to, __m128 v) __attribute__ ((always_inline))
    {
        if constexpr (leftOnly)
        {
            // (v0, v2, old1, old3), then (v0, old1, v2, old3).
            const __m128 gathered = _mm_shuffle_ps (v, _mm_load_ps (to), _MM_SHUFFLE (3, 1, 2, 0));
            v = _mm_shuffle_ps (gathered, gathered, _MM_SHUFFLE (3, 1, 2, 0));
        }
        _mm_store_ps (to, v);
    };

    // 1. Drift: lanes that drift draw from their own generators.
    const __m128 plainIncrement = _mm_mul_ps (_mm_load_ps (frequency), _mm_set1_ps (reciprocalRate));
    // A NaN or non-positive amount does not drift; in leftOnly lanes 1 and 3 are masked out.
    const int driftingLanes = _mm_movemask_ps (_mm_cmpgt_ps (_mm_load_ps (driftAmount), _mm_setzero_ps())) & runningLanes;

    if (driftingLanes != 0)
    {
        alignas (16) float r[numLanes] {};
        // The vector path runs only when all four drift; otherwise only the drifting lanes'
        // generators advance, as in the scalar code.
        if (! leftOnly && driftingLanes == 0b1111)
            _mm_store_ps (r, nextDriftFloats (drift));
        else
            for (int lane = 0; lane < numLanes; ++lane)
                if ((driftingLanes & (1 << lane)) != 0)
                    r[lane] = drift[lane].nextFloat();

        const __m128 state = _mm_load_ps (driftState);
        const __m128 noise = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (QUARVEX_SPLAT_PS (2.0f), _mm_load_ps (r)), QUARVEX_SPLAT_PS (1.0f)), _mm_set1_ps (driftNoiseScale));
        const __m128 moved = clampOf (_mm_add_ps (state, _mm_mul_ps (_mm_sub_ps (noise, state), _mm_set1_ps (driftCoefficient))), QUARVEX_SPLAT_PS (-1.0f), QUARVEX_SPLAT_PS (1.0f));
        const __m128 x = _mm_mul_ps (_mm_mul_ps (_mm_mul_ps (_mm_load_ps (driftAmount), moved), QUARVEX_SPLAT_PS (15.0f / 1200.0f)), QUARVEX_SPLAT_PS (0.6931472f));
        // The cubic series stands in for 2^(amount * state * 15/1200). Example: amount 1, state 1
        // gives x = 0.008664 and a factor of 1.008702, 15 cents up.
        const __m128 series = _mm_add_ps (QUARVEX_SPLAT_PS (1.0f), _mm_mul_ps (x, _mm_add_ps (QUARVEX_SPLAT_PS (1.0f), _mm_mul_ps (x, _mm_add_ps (QUARVEX_SPLAT_PS (0.5f), _mm_mul_ps (x, QUARVEX_SPLAT_PS (1.0f / 6.0f)))))));
        const __m128 mask = laneMask (driftingLanes);
        // A plain store here is enough: lanes outside the mask, including the still right lanes,
        // get their old state back.
        _mm_store_ps (driftState, select (mask, moved, state));
        store (increment, select (mask, _mm_mul_ps (plainIncrement, series), plainIncrement));
    }
    else
    {
        store (increment, plainIncrement);
    }

    // 2. Hard sync. Oscillator 1 follows oscillator 2's wrap of the sample before; oscillator 2
    //    follows oscillator 1's wrap of this sample, worked out here exactly as step 6 will.
    syncedLanes = 0;

    // Example: with leftOnly, (runningLanes << 2) & oscillator2Lanes is 0b0100, only lane 2.
    if (syncEnabled[0] && (wrappedLanes & oscillator2Lanes & (runningLanes << 2)) != 0)
        for (int lane = 0; lane < 2; lane += laneStep)
            syncLane (lane, (wrappedLanes & (1 << (lane + 2))) != 0, wrapFraction[lane + 2], audible1);

    // Oscillator 1's lanes wrap on this sample where phase + increment reaches 1.
    if (syncEnabled[1]
        && (_mm_movemask_ps (_mm_cmpge_ps (_mm_add_ps (_mm_load_ps (phase), _mm_load_ps (increment)), QUARVEX_SPLAT_PS (1.0f))) & oscillator1Lanes & runningLanes) != 0)
    {
        for (int lane = 2; lane < numLanes; lane += laneStep)
        {
            const int partner = lane - 2;
            const float advanced = phase[partner] + increment[partner];
            if (advanced >= 1.0f)
            {
                // The same formula as step 6. Example: phase 0.995 and increment 0.01 advance to
                // 1.005, giving a fraction of 0.5.
                const float fraction = increment[partner] > 0.0f
                                           ? std::clamp (1.0f - (advanced - 1.0f) / increment[partner], 0.0f, 1.0f) : 0.0f;
                syncLane (lane, true, fraction, audible2);
            }
        }
    }

    // 3. DCW from the envelopes, limited as the pitch rises.
    alignas (16) float envelopes[numLanes] {};
    // In leftOnly the right lanes' envelopes do not advance; their zeros are dropped by store.
    for (int lane = 0; lane < numLanes; lane += laneStep)
        envelopes[lane] = dcwEnvelope[lane].getNextSample();

    const __m128 inc = _mm_load_ps (increment);
    const __m128 envelopeDcw = _mm_mul_ps (_mm_load_ps (envelopes), _mm_load_ps (dcwDepth));
    // andnot with -0.0 clears the sign bit, giving the magnitude. Example: increment 0.01 gives a
    // limit of 0.4; at 1/60 the rounding residue is zeroed next.
    __m128 pitchLimit = clampOf (_mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), _mm_mul_ps (QUARVEX_SPLAT_PS (60.0f), _mm_andnot_ps (QUARVEX_SPLAT_PS (-0.0f), inc))), QUARVEX_SPLAT_PS (0.0f), QUARVEX_SPLAT_PS (1.0f));
    pitchLimit = _mm_andnot_ps (_mm_cmplt_ps (pitchLimit, QUARVEX_SPLAT_PS (1.0e-5f)), pitchLimit);
    // std::min (pitchLimit, clamped) is clamped < pitchLimit ? clamped : pitchLimit.
    const __m128 dcw = _mm_min_ps (clampOf (envelopeDcw, QUARVEX_SPLAT_PS (0.0f), QUARVEX_SPLAT_PS (1.0f)), pitchLimit);
    store (currentDcw, dcw);

    // 4. Values, per wave over the lanes that have it.
    const __m128 p = _mm_load_ps (phase);
    // The PWM branch uses the same polyBLEP pulse as the scalar code, less its mean of 2 * width -
    // 1.
    const auto waveValues = [&] (int w, LaneSettings& cache) __attribute__ ((always_inline)) -> __m128
    {
        if (w == wavePwm)
        {
            const __m128 width = _mm_load_ps (pulseWidth);
            __m128 shifted = _mm_sub_ps (p, width);
            shifted = _mm_add_ps (shifted, _mm_and_ps (_mm_cmplt_ps (shifted, _mm_setzero_ps()), QUARVEX_SPLAT_PS (1.0f)));
            const __m128 level = select (_mm_cmplt_ps (p, width), QUARVEX_SPLAT_PS (1.0f), QUARVEX_SPLAT_PS (-1.0f));
            const __m128 v = _mm_sub_ps (level, _mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), _mm_mul_ps (QUARVEX_SPLAT_PS (2.0f), width)));
            return _mm_sub_ps (_mm_add_ps (v, polyBlep (p, inc)), polyBlep (shifted, inc));
        }

        const __m128i dcwBits = _mm_castps_si128 (dcw);
        // The cache is reused only when all 16 bytes of the four DCW bit patterns match.
        if (w != cache.wave || _mm_movemask_epi8 (_mm_cmpeq_epi32 (dcwBits, cache.dcwBits)) != 0xffff)
        {
            makeWaveShapeSettings (w, dcw, kResonanceRatio, cache.a, cache.b);
            cache.dcwBits = dcwBits;
            cache.wave = w;
        }
        return waveShape (w, cache.a, cache.b, p);
    };

    __m128 value;
    // When both oscillators share a wave, one pass covers all lanes; otherwise both waves are
    // computed and oscillator 1's lanes take wave[0].
    if (wave[0] == wave[1])
        value = waveValues (wave[0], laneSettings[0]);
    else
        value = select (laneMask (oscillator1Lanes), waveValues (wave[0], laneSettings[0]), waveValues (wave[1], laneSettings[1]));

    // Muted oscillators are computed anyway, then zeroed, matching the 0 the scalar code gives.
    if (! (audible1 && audible2))
        value = _mm_and_ps (value, laneMask ((audible1 ? oscillator1Lanes : 0) | (audible2 ? oscillator2Lanes : 0)));

    // 5. Band-limit sync steps, lane by lane.
    if (syncedLanes != 0)
    {
        // Scalar per lane, as in PdOscillator step 5; the held sample's share is scaled by
        // normGain because it was already scaled last sample.
        alignas (16) float values[numLanes];
        _mm_store_ps (values, value);
        for (int lane = 0; lane < numLanes; ++lane)
        {
            if ((syncedLanes & (1 << lane)) == 0)
                continue;
            delayedOutput[lane] += 0.5f * syncStep[lane] * sinceSync[lane] * sinceSync[lane] * normGain[lane];
            const float after = 1.0f - sinceSync[lane];
            values[lane] -= 0.5f * syncStep[lane] * after * after;
        }
        value = _mm_load_ps (values);
    }

    // The gain comes after the sync correction, so the correction is scaled with the value.
    value = _mm_mul_ps (value, _mm_load_ps (normGain));

    // 6. Advance; a backward run stays in [0, 1) but is not a wrap.
    __m128 advanced = _mm_add_ps (p, inc);
    const __m128 wraps = _mm_cmpge_ps (advanced, QUARVEX_SPLAT_PS (1.0f));
    const int wrapping = _mm_movemask_ps (wraps) & runningLanes;
    // Bits of lanes not running keep their previous wrap.
    wrappedLanes = (wrappedLanes & ~runningLanes) | wrapping;

    __m128 fractions = _mm_setzero_ps();
    if (wrapping != 0)
    {
        // Lanes that do not wrap or whose increment is not positive get a fraction of 0, whatever
        // the division gave there.
        const __m128 forward = _mm_cmpgt_ps (inc, _mm_setzero_ps());
        const __m128 fraction = clampOf (_mm_sub_ps (QUARVEX_SPLAT_PS (1.0f), _mm_div_ps (_mm_sub_ps (advanced, QUARVEX_SPLAT_PS (1.0f)), inc)), QUARVEX_SPLAT_PS (0.0f), QUARVEX_SPLAT_PS (1.0f));
        fractions = _mm_and_ps (wraps, _mm_and_ps (forward, fraction));
    }
    store (wrapFraction, fractions);

    // For wrapping lanes advanced is at least 1, so truncation equals floor. Example: 1.005
    // becomes 0.005.
    const __m128 truncated = _mm_sub_ps (advanced, _mm_cvtepi32_ps (_mm_cvttps_epi32 (advanced)));
    const __m128 belowZero = _mm_cmplt_ps (advanced, _mm_setzero_ps());
    __m128 unwrapped = advanced;
    // floorOf runs only when some lane went below 0. Example: -0.003 becomes 0.997.
    if (_mm_movemask_ps (belowZero) != 0)
        unwrapped = select (belowZero, _mm_sub_ps (advanced, fasttrig::floorOf (advanced)), advanced);
    advanced = select (wraps, truncated, unwrapped);
    // A lane that rounds to exactly 1 restarts at 0.
    advanced = _mm_andnot_ps (_mm_cmpge_ps (advanced, QUARVEX_SPLAT_PS (1.0f)), advanced);
    store (phase, advanced);

    // 7. The previous samples, now final.
    const __m128 output = _mm_load_ps (delayedOutput);
    store (delayedOutput, value);
    return output;
}

// out needs no alignment, hence the unaligned store.
QUARVEX_AVX_CLONES void OscillatorQuad::nextSamples (bool audible1, bool audible2, float (&out)[numLanes]) noexcept
{
    _mm_storeu_ps (out, nextLanes<false> (audible1, audible2));
}

// The left lanes are 0 and 2; movehl brings lane 2 down to lane 0.
QUARVEX_AVX_CLONES void OscillatorQuad::nextLeftSamples (bool audible1, bool audible2, float& out1, float& out2) noexcept
{
    const __m128 out = nextLanes<true> (audible1, audible2);
    out1 = _mm_cvtss_f32 (out);
    out2 = _mm_cvtss_f32 (_mm_movehl_ps (out, out));
}
