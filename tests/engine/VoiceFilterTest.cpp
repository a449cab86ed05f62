#include "support/AudioAnalysis.h"
#include "engine/VoiceFilter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double rate = 96000.0;
constexpr float cutoff = 1000.0f;

VoiceFilter makeFilter (int model, float resonance, float cutoffHz = cutoff)
{
    VoiceFilter filter;
    filter.prepare (rate, 480);
    filter.setModelImmediately (model);
    filter.setCutoff (cutoffHz);
    filter.setResonance (resonance);
    return filter;
}

// Impulse response, divided by the (small) impulse height so nonlinear models stay in
// their linear range.
std::vector<float> impulseResponse (VoiceFilter filter, int length, float height = 1.0f)
{
    std::vector<float> h ((size_t) length);
    for (int i = 0; i < length; ++i)
        h[(size_t) i] = filter.process (i == 0 ? height : 0.0f) / height;
    return h;
}

// Gain in dB at one frequency: the unwindowed DFT of the whole impulse response.
double gainAt (const std::vector<float>& h, double hz)
{
    const std::complex<double> step = std::polar (1.0, -2.0 * pi * hz / rate);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (const float v : h)
    {
        sum += (double) v * phasor;
        phasor *= step;
    }
    return 20.0 * std::log10 (std::abs (sum) + 1.0e-20);
}
} // namespace

// Every model at resonance 0: level at DC, at the cutoff, and well above it.
TEST (VoiceFilter, ResponsesAtZeroResonance)
{
    struct Case
    {
        const char* name;
        int model;
        double dcDb, cutoffDb;   // the low-pass models also fall 24 dB per octave well above the cutoff
    };
    const Case cases[] = {
        { "ladder", VoiceFilter::ladder, 0.0, -12.04 },
        // 60 % of the output's 30 Hz low-pass subtracted, then x 0.95: 0.38 at DC.
        { "diode", VoiceFilter::diode, 20.0 * std::log10 (0.38), -12.04 + 20.0 * std::log10 (0.95) },
        { "state", VoiceFilter::state, 20.0 * std::log10 (0.85), -12.04 + 20.0 * std::log10 (0.85) },
        // Feedback 0: input plus all-pass chain halved; a notch sits right at the cutoff.
        { "phase", VoiceFilter::phase, 0.0, -40.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto h = impulseResponse (makeFilter (c.model, 0.0f), 1 << 15);
        ASSERT_TRUE (analysis::allFinite (h.data(), (int) h.size()));

        EXPECT_NEAR (gainAt (h, 0.0), c.dcDb, 0.05);
        if (c.model == VoiceFilter::phase)
        {
            EXPECT_LT (gainAt (h, cutoff), c.cutoffDb);
        }
        else
        {
            EXPECT_NEAR (gainAt (h, cutoff), c.cutoffDb, 0.2);
            EXPECT_NEAR (gainAt (h, 8.0 * cutoff) - gainAt (h, 4.0 * cutoff), -24.0, 1.5);
        }
    }
}

// Diode at resonance 0 is the ladder's cascade less 60 % of its 30 Hz low-passed output,
// scaled by 0.95: the bass goes, the rest keeps the ladder's shape.
TEST (VoiceFilter, DiodeLosesTheBassBelow30Hz)
{
    const auto ladder = impulseResponse (makeFilter (VoiceFilter::ladder, 0.0f), 1 << 15);
    const auto diode = impulseResponse (makeFilter (VoiceFilter::diode, 0.0f), 1 << 15);

    for (const double hz : { 0.0, 10.0, 30.0, 100.0, 400.0, 2000.0 })
    {
        const double expected = 20.0 * std::log10 (0.95 * std::abs (1.0 - 0.6 / std::complex<double> (1.0, hz / 30.0)));
        EXPECT_NEAR (gainAt (diode, hz) - gainAt (ladder, hz), expected, 0.05) << hz << " Hz";
    }
}

// The phase model at feedback 0: three deep notches where the six all-passes shift the
// phase by 180, 540 and 900 degrees (the middle one at the cutoff), full level in between.
TEST (VoiceFilter, PhaseModelHasThreeNotches)
{
    for (const float fc : { 1000.0f, 3000.0f })
    {
        SCOPED_TRACE (fc);
        const auto h = impulseResponse (makeFilter (VoiceFilter::phase, 0.0f, fc), 4096);

        std::vector<double> freqs, gains;
        for (double f = fc / 8.0; f < 8.0 * fc; f *= 1.005)
        {
            freqs.push_back (f);
            gains.push_back (gainAt (h, f));
        }

        std::vector<double> notches;
        for (size_t i = 1; i + 1 < gains.size(); ++i)
            if (gains[i] < gains[i - 1] && gains[i] <= gains[i + 1] && gains[i] < -30.0)
                notches.push_back (freqs[i]);

        ASSERT_EQ (notches.size(), 3u);
        // Where the bilinear all-passes put them; the top one moves down a little toward Nyquist.
        EXPECT_NEAR (notches[0] / fc, 0.244, 0.01);
        EXPECT_NEAR (notches[1] / fc, 1.0, 0.01);
        EXPECT_NEAR (notches[2] / fc, 4.0, 0.15);

        EXPECT_NEAR (gainAt (h, 0.0), 0.0, 0.01);
        for (size_t i = 0; i + 1 < notches.size(); ++i)   // back up to full level between notches
            EXPECT_GT (gainAt (h, std::sqrt (notches[i] * notches[i + 1])), -1.0);
    }
}

// Ladder at full resonance rings just short of self-oscillation: a tall peak at the
// cutoff, a tail that still decays, and the passband held up by the input gain.
TEST (VoiceFilter, LadderAtFullResonanceRingsAtTheCutoff)
{
    const auto h = impulseResponse (makeFilter (VoiceFilter::ladder, 1.0f), 1 << 15, 1.0e-4f);
    ASSERT_TRUE (analysis::allFinite (h.data(), (int) h.size()));

    double peakHz = 0.0, peakDb = -200.0;
    for (double f = 800.0; f < 1200.0; f += 4.0)
        if (const double g = gainAt (h, f); g > peakDb)
            peakDb = g, peakHz = f;

    const double dcDb = gainAt (h, 0.0);
    EXPECT_NEAR (peakHz, cutoff, 0.1 * cutoff);
    EXPECT_GT (peakDb - dcDb, 30.0);
    EXPECT_GT (dcDb, -6.0);   // without the (1 + k/2) input gain it would be about -14 dB

    const int ms = (int) rate / 1000;
    const float early = analysis::rms (h.data() + 10 * ms, 10 * ms);
    const float later = analysis::rms (h.data() + 100 * ms, 10 * ms);
    const float last = analysis::rms (h.data() + 300 * ms, 10 * ms);
    EXPECT_GT (early, 0.01f);
    EXPECT_GT (later, 0.05f * early);   // still ringing after 100 cycles
    EXPECT_LT (last, 0.01f * early);    // but dying away
    EXPECT_NEAR (analysis::zeroCrossingFrequency (h.data() + 10 * ms, 50 * ms, rate), cutoff, 0.1 * cutoff);
}

TEST (VoiceFilter, CutoffIsClampedTo20HzAnd045TimesTheRate)
{
    struct Case { float asked; float actual; };
    const Case cases[] = { { 50000.0f, 43200.0f }, { 1.0e6f, 43200.0f }, { 5.0f, 20.0f }, { -100.0f, 20.0f } };

    for (const auto& c : cases)
    {
        const auto got = VoiceFilter::makeCoefficients (c.asked, rate);
        const auto want = VoiceFilter::makeCoefficients (c.actual, rate);
        EXPECT_FLOAT_EQ (got.bigG, want.bigG) << c.asked << " Hz";
        EXPECT_FLOAT_EQ (got.g, want.g) << c.asked << " Hz";
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ (got.allPass[i], want.allPass[i]) << c.asked << " Hz, stage " << i;
    }

    // Below the limit the prewarp is exact; the phase model's upper corners are clamped on their own.
    const auto high = VoiceFilter::makeCoefficients (30000.0f, rate);
    EXPECT_NEAR (high.bigG, std::tan (pi * 30000.0 / rate), 1.0e-4);
    const double tLimit = std::tan (pi * 0.45);
    EXPECT_NEAR (high.allPass[3], (1.0 - std::tan (pi * 34460.95 / rate)) / (1.0 + std::tan (pi * 34460.95 / rate)), 1.0e-4);
    EXPECT_NEAR (high.allPass[4], (1.0 - tLimit) / (1.0 + tLimit), 1.0e-5);   // 45493 Hz
    EXPECT_NEAR (high.allPass[5], (1.0 - tLimit) / (1.0 + tLimit), 1.0e-5);   // 60000 Hz
    EXPECT_NEAR (VoiceFilter::makeCoefficients (43200.0f, rate).bigG, std::tan (pi * 0.45), 1.0e-3);

    // The shared coefficients and an instance's own setCutoff agree.
    auto shared = makeFilter (VoiceFilter::ladder, 0.3f);
    auto own = shared;
    shared.setCoefficients (VoiceFilter::makeCoefficients (250.0f, rate));
    own.setCutoff (250.0f);
    for (int i = 0; i < 200; ++i)
    {
        const float x = (float) std::sin (0.05 * i);
        ASSERT_EQ (shared.process (x), own.process (x));
    }
}

// A model change crossfades over the fade length; models that are not running keep their
// state, so switching back resumes the old model where it stopped.
TEST (VoiceFilter, ModelChangeCrossfadesAndSwitchingBackResumes)
{
    constexpr int fadeLength = 480;
    const auto input = [] (int i) { return 0.5f + 0.4f * (float) std::sin (2.0 * pi * 220.0 * i / rate); };

    auto filter = makeFilter (VoiceFilter::ladder, 0.5f);
    int n = 0;
    for (; n < 2000; ++n)
        filter.process (input (n));

    // References running one model each from the same state.
    auto ladderAlone = filter;
    auto phaseAlone = filter;
    phaseAlone.setModelImmediately (VoiceFilter::phase);

    const auto checkFade = [&] (VoiceFilter& oldModel, VoiceFilter& newModel)
    {
        for (int k = 0; k < fadeLength + 100; ++k, ++n)
        {
            const float x = input (n);
            const float yOld = k < fadeLength ? oldModel.process (x) : 0.0f;
            const float yNew = newModel.process (x);
            const double theta = k < fadeLength ? (double) k / fadeLength * pi / 2.0 : pi / 2.0;
            ASSERT_NEAR (filter.process (x), std::cos (theta) * yOld + std::sin (theta) * yNew, 1.0e-5) << "sample " << k;
        }
    };

    filter.setModel (VoiceFilter::phase);
    checkFade (ladderAlone, phaseAlone);

    // The phase model runs alone for a while; the ladder's state must wait untouched.
    for (int k = 0; k < 3000; ++k, ++n)
        ASSERT_EQ (filter.process (input (n)), phaseAlone.process (input (n)));

    filter.setModel (VoiceFilter::ladder);
    ladderAlone.setModelImmediately (VoiceFilter::ladder);
    checkFade (phaseAlone, ladderAlone);
}
