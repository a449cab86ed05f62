#include "support/AudioAnalysis.h"
#include "engine/DriveShaper.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr int allModes[] = { DriveShaper::soft, DriveShaper::diode, DriveShaper::fold };

float decibelsToGain (float dB) { return std::pow (10.0f, dB / 20.0f); }

// Exact solution of y + 0.1 (e^(y/Vt) - 0.7 e^(-y/Vt)) = v by bisection.
double solveDiode (double v)
{
    const auto f = [v] (double y) { return y + 0.1 * (std::exp (y / 0.026) - 0.7 * std::exp (-y / 0.026)) - v; };
    double lo = -1.0, hi = 1.0;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (f (mid) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

std::vector<float> sine (int count, double hz, double rate, float amplitude)
{
    std::vector<float> s ((size_t) count);
    for (int i = 0; i < count; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * hz * i / rate);
    return s;
}
} // namespace

TEST (DriveShaper, ZeroDecibelsPassesEveryCurveUnchanged)
{
    const auto input = sine (480, 110.0, 48000.0, 3.0f);

    for (const int mode : allModes)
    {
        for (const float gain : { 1.0f, 1.0000005f })
        {
            DriveShaper shaper;
            shaper.prepare (240);
            shaper.setModeImmediately (mode);
            shaper.setPreGain (gain);
            for (const float x : input)
                ASSERT_EQ (shaper.process (x), x) << "mode " << mode << ", gain " << gain;
        }
    }
}

TEST (DriveShaper, SoftIsTanhScaledBackByTheGain)
{
    DriveShaper shaper;
    shaper.setModeImmediately (DriveShaper::soft);
    shaper.setPreGain (decibelsToGain (24.0f));

    EXPECT_NEAR (shaper.process (1.0f), 0.0631f, 2.0e-4f);      // tanh(15.85) / 15.85
    EXPECT_NEAR (shaper.process (-1.0f), -0.0631f, 2.0e-4f);
    EXPECT_NEAR (shaper.process (1.0e-3f), 1.0e-3f, 1.0e-5f);   // unity gain for small signals
}

// The diode curve: it solves the diode equation across the whole input range (the voltage
// is the output scaled back by 2 S / g around the rest voltage), passes quiet signals at unity
// gain and silence as silence, saturates loud ones, and the reverse branch (0.7 x the forward
// current) clips later, so negative half-waves come out larger. No input makes it blow up.
TEST (DriveShaper, DiodeSolvesTheDiodeEquationAndSaturates)
{
    const double rest = solveDiode (0.0);
    const double restSlope = 1.0 + 0.1 / 0.026 * (std::exp (rest / 0.026) + 0.7 * std::exp (-rest / 0.026));

    for (const float dB : { 0.5f, 6.0f, 12.0f, 24.0f })
    {
        DriveShaper shaper;
        shaper.setModeImmediately (DriveShaper::diode);
        const float g = decibelsToGain (dB);
        shaper.setPreGain (g);

        for (const float x : { -4.0f, -1.0f, -0.3f, -0.01f, 0.0f, 0.002f, 0.05f, 0.5f, 1.0f, 3.0f })
        {
            const double y = shaper.process (x) * g / (2.0 * restSlope) + rest;
            EXPECT_NEAR (y, solveDiode (0.5 * g * x), 2.0e-5) << dB << " dB, x = " << x;
        }

        EXPECT_NEAR (shaper.process (0.0f), 0.0f, 1.0e-6f) << dB << " dB";
        EXPECT_NEAR (shaper.process (1.0e-4f) / 1.0e-4f, 1.0f, 0.01f) << dB << " dB";

        for (const float x : { 1.0e6f, -1.0e6f, 1.0e30f })
            EXPECT_TRUE (std::isfinite (shaper.process (x)));
    }

    DriveShaper shaper;
    shaper.setModeImmediately (DriveShaper::diode);
    shaper.setPreGain (decibelsToGain (24.0f));
    EXPECT_LT (shaper.process (1.0f), 0.2f);           // a full-scale input is clipped hard
    EXPECT_GT (shaper.process (1.0f), 0.05f);
    for (const float x : { 0.2f, 1.0f })
        EXPECT_LT (shaper.process (x) + shaper.process (-x), -1.0e-3f) << "x = " << x;
}

TEST (DriveShaper, FoldWithConstantInputIsTheSineFolder)
{
    for (const float dB : { 3.0f, 12.0f, 24.0f })
    {
        for (const float x : { 0.05f, 0.3f, -0.8f })
        {
            DriveShaper shaper;
            shaper.setModeImmediately (DriveShaper::fold);
            const float g = decibelsToGain (dB);
            shaper.setPreGain (g);
            const float folded = (g - 1.0f) * 6.0f + 1.0f;

            // From a memory of 0 the first value is 0.7 sin averaged over [0, g'x].
            EXPECT_NEAR (shaper.process (x), 0.7f * (1.0f - std::cos (folded * x)) / (folded * x), 1.0e-4f);
            EXPECT_NEAR (shaper.process (x), 0.7f * std::sin (folded * x), 1.0e-5f) << dB << " dB, x = " << x;
        }
    }
}

// A curve change fades with cos/sin weights: the first faded sample is all old curve,
// the new curve is alone once the fade length has passed.
TEST (DriveShaper, ModeChangeCrossfadesWithEqualPower)
{
    constexpr int fadeLength = 8;
    const auto input = sine (64, 1000.0, 96000.0, 0.6f);

    DriveShaper shaper;
    shaper.prepare (fadeLength);
    shaper.setModeImmediately (DriveShaper::soft);
    shaper.setPreGain (4.0f);
    for (int i = 0; i < 10; ++i)
        shaper.process (input[(size_t) i]);

    DriveShaper oldCurve = shaper, newCurve = shaper;
    newCurve.setModeImmediately (DriveShaper::fold);
    shaper.setMode (DriveShaper::fold);
    EXPECT_TRUE (shaper.isFading());

    for (int k = 0; k < 40; ++k)
    {
        const float x = input[(size_t) (10 + k)];
        const float yOld = oldCurve.process (x), yNew = newCurve.process (x), y = shaper.process (x);
        const double theta = k < fadeLength ? (double) k / fadeLength * pi / 2.0 : pi / 2.0;
        ASSERT_NEAR (y, std::cos (theta) * yOld + std::sin (theta) * yNew, 1.0e-6) << "sample " << k;
    }
    EXPECT_FALSE (shaper.isFading());

    // Asking for the mode already selected starts no fade.
    shaper.setMode (DriveShaper::fold);
    EXPECT_FALSE (shaper.isFading());
}

// Switching curves on a driven sine, each time at a peak where the curves disagree most,
// moves the output no faster than the curves themselves do; an instant switch would jump.
TEST (DriveShaper, ModeChangeOnASineDoesNotClick)
{
    constexpr double rate = 96000.0;
    const int fadeLength = (int) (rate * 0.005 + 0.5);
    const auto input = sine (9600, 110.0, rate, 0.5f);
    const int period = (int) std::lround (rate / 110.0);

    const auto render = [&] (int fade, bool switching)
    {
        std::vector<std::vector<float>> outputs;
        for (const int startMode : allModes)
        {
            DriveShaper shaper;
            shaper.prepare (fade);
            shaper.setModeImmediately (startMode);
            shaper.setPreGain (2.0f);
            std::vector<float> out (input.size());
            int mode = startMode;
            for (size_t i = 0; i < input.size(); ++i)
            {
                if (switching && (int) i % (2 * period) == period / 4)
                    shaper.setMode (mode = (mode + 1) % 3);
                out[i] = shaper.process (input[i]);
            }
            outputs.push_back (std::move (out));
        }
        return outputs;
    };

    float steadyStep = 0.0f;
    for (const auto& out : render (fadeLength, false))
        steadyStep = std::max (steadyStep, analysis::maxStep (out.data(), (int) out.size()));

    for (const auto& out : render (fadeLength, true))
    {
        ASSERT_TRUE (analysis::allFinite (out.data(), (int) out.size()));
        EXPECT_LE (analysis::maxStep (out.data(), (int) out.size()), 1.5f * steadyStep + 0.005f);
    }

    float instantStep = 0.0f;
    for (const auto& out : render (1, true))
        instantStep = std::max (instantStep, analysis::maxStep (out.data(), (int) out.size()));
    EXPECT_GT (instantStep, 0.3f) << "the switch points must be where the curves differ";
}

// Flipping the curve back and forth faster than a fade lasts reverses the running fade
// instead of dropping the curve being faded out.
TEST (DriveShaper, FlippingBackMidFadeDoesNotClick)
{
    constexpr double rate = 96000.0;
    const int fadeLength = (int) (rate * 0.005 + 0.5);
    const auto input = sine (9600, 110.0, rate, 0.5f);

    float steadyStep = 0.0f;
    for (const int mode : { DriveShaper::soft, DriveShaper::fold })
    {
        DriveShaper steady;
        steady.prepare (fadeLength);
        steady.setModeImmediately (mode);
        steady.setPreGain (4.0f);
        std::vector<float> reference (input.size());
        for (size_t i = 0; i < input.size(); ++i)
            reference[i] = steady.process (input[i]);
        steadyStep = std::max (steadyStep, analysis::maxStep (reference.data(), (int) reference.size()));
    }

    DriveShaper shaper;
    shaper.prepare (fadeLength);
    shaper.setPreGain (4.0f);
    std::vector<float> out (input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        if (i > 0 && i % (size_t) (fadeLength / 3) == 0)
            shaper.setMode (shaper.getMode() == DriveShaper::soft ? DriveShaper::fold : DriveShaper::soft);
        out[i] = shaper.process (input[i]);
    }

    EXPECT_LE (analysis::maxStep (out.data(), (int) out.size()), 1.5f * steadyStep + 0.01f);
}
