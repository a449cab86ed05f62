/*
 * Checks that VoiceFilter's pair entry points, processPair and processPairTwoSteps, leave each
 * filter's output bit-identical to running that filter alone through process. Every case keeps two
 * twins per channel, one run through the pair call and one through process. Each sample, both
 * twins get the same coefficients, resonance and model changes, so their states can only drift
 * apart through the pair path itself. ASSERT_EQ demands exact float equality, and an energy floor
 * makes sure the compared outputs are not simply silent.
 */
#include "engine/VoiceFilter.h"

#include <gtest/gtest.h>

#include <cmath>

// The engine runs its left and right filters through processPair: each must give exactly
// what its own process gives, whatever the models, through a cutoff sweep, a model fade and
// settings that differ between the two.
TEST (VoiceFilterPair, EachFilterGivesWhatItsOwnProcessGives)
{
    // One scenario: the left and right models, whether both share resonance 0.7 or the right drops
    // to 0.3, and an optional model to fade through.
    struct Case
    {
        const char* name;
        int model1, model2;
        bool sameResonance;
        int switchTo;   // a model both change to halfway (a fade), or -1
    };

    // Equal and unequal model pairs, equal and unequal resonances, and fades are each covered, so
    // matched and mismatched pairs both reach processPair.
    const Case cases[] = {
        { "phase pair", VoiceFilter::phase, VoiceFilter::phase, true, -1 },
        { "phase pair, resonances differ", VoiceFilter::phase, VoiceFilter::phase, false, -1 },
        { "phase pair fading to ladder and back", VoiceFilter::phase, VoiceFilter::phase, true, VoiceFilter::ladder },
        { "ladder and diode", VoiceFilter::ladder, VoiceFilter::diode, true, VoiceFilter::phase },
        { "state pair", VoiceFilter::state, VoiceFilter::state, true, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Index 0 is the left filter and index 1 the right; pair[i] goes through processPair and
        // plain[i] through its own process.
        VoiceFilter pair[2], plain[2];
        for (int i = 0; i < 2; ++i)
            for (auto* f : { &pair[i], &plain[i] })
            {
                // Both twins are prepared and given their model identically, so their states start
                // equal before any sample.
                f->prepare (96000.0, 480);
                f->setModelImmediately (i == 0 ? c.model1 : c.model2);
            }

        float energy = 0.0f;
        for (int n = 0; n < 4000; ++n)
        {
            // The exponent spans -5 to 7, so the cutoff sweeps from 200 * 2^-5 = 6.25 Hz up to 200
            // * 2^7 = 25600 Hz, reaching below the 20 Hz clamp; one sweep period is about 2π /
            // 0.002 ≈ 3142 samples, so 4000 samples cover more than a full cycle.
            const float cutoff = 200.0f * std::exp2 (6.0f * std::sin (0.002f * (float) n) + 1.0f);
            // Computed once per sample and handed to all four filters, so the left and right
            // channels share one coefficient set.
            const auto coefficients = VoiceFilter::makeCoefficients (cutoff, 96000.0);
            for (int i = 0; i < 2; ++i)
            {
                // The right channel gets 0.3 only when sameResonance is false; the left always
                // gets 0.7.
                const float resonance = c.sameResonance || i == 0 ? 0.7f : 0.3f;
                for (auto* f : { &pair[i], &plain[i] })
                {
                    f->setCoefficients (coefficients);
                    f->setResonance (resonance);
                    // At sample 1500 both channels start fading to switchTo, and at 2500 each
                    // fades back to its own model, giving 1000 samples between the two changes.
                    if (c.switchTo >= 0 && n == 1500)
                        f->setModel (c.switchTo);
                    if (c.switchTo >= 0 && n == 2500)
                        f->setModel (i == 0 ? c.model1 : c.model2);
                }
            }

            // A sine with a 0.8 click every 300 samples keeps exciting resonant ringing; the right
            // input has its own frequency and phase so the two channels never carry the same
            // signal.
            float x1 = 0.5f * std::sin (0.05f * (float) n) + (n % 300 == 0 ? 0.8f : 0.0f);
            float x2 = 0.4f * std::sin (0.031f * (float) n + 1.0f);
            // The plain twins run first on the untouched inputs, because processPair overwrites x1
            // and x2 in place with its outputs.
            const float expected1 = plain[0].process (x1), expected2 = plain[1].process (x2);
            VoiceFilter::processPair (pair[0], pair[1], x1, x2);
            // Exact equality: any difference in the order of floating-point steps inside the pair
            // path fails here and stops the case at the reported sample.
            ASSERT_EQ (x1, expected1) << "sample " << n;
            ASSERT_EQ (x2, expected2) << "sample " << n;
            energy += expected1 * expected1 + expected2 * expected2;
        }

        // Catches a pass where both paths output zeros; a NaN anywhere also fails, since the
        // comparison with NaN is false.
        EXPECT_GT (energy, 10.0f);
    }
}

// processPairTwoSteps takes both oversampled steps of a base sample at once: each filter
// must give, step after step, what its own process gives.
TEST (VoiceFilterPair, TwoStepsGiveWhatEachFilterGivesStepByStep)
{
    // Unlike the first test, resonance is fixed for the whole run: 0.7 on the left and resonance2
    // on the right.
    struct Case
    {
        const char* name;
        int model1, model2;
        float resonance2;
        int switchTo;   // a model the first changes to halfway (a fade), or -1
    };

    const Case cases[] = {
        { "phase pair", VoiceFilter::phase, VoiceFilter::phase, 0.7f, -1 },
        { "phase pair, resonances differ", VoiceFilter::phase, VoiceFilter::phase, 0.3f, -1 },
        { "phase pair, the first fading to diode", VoiceFilter::phase, VoiceFilter::phase, 0.7f, VoiceFilter::diode },
        { "ladder and phase", VoiceFilter::ladder, VoiceFilter::phase, 0.7f, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceFilter pair[2], plain[2];
        for (int i = 0; i < 2; ++i)
            for (auto* f : { &pair[i], &plain[i] })
            {
                f->prepare (96000.0, 480);
                f->setModelImmediately (i == 0 ? c.model1 : c.model2);
                // Resonance is set once here and never changed inside the sample loop.
                f->setResonance (i == 0 ? 0.7f : c.resonance2);
            }

        float energy = 0.0f;
        for (int n = 0; n < 2000; ++n)
        {
            // The phase advance per base sample is twice the first test's, so it equals 0.002 per
            // oversampled step, the same sweep rate in steps.
            const float cutoff = 200.0f * std::exp2 (6.0f * std::sin (0.004f * (float) n) + 1.0f);
            const auto coefficients = VoiceFilter::makeCoefficients (cutoff, 96000.0);
            for (auto* f : { &pair[0], &pair[1], &plain[0], &plain[1] })
                f->setCoefficients (coefficients);
            // Only the left filter fades, at base sample 700 (step 1400), and it never switches
            // back, so the pair runs mismatched models from then on.
            if (c.switchTo >= 0 && n == 700)
                for (auto* f : { &pair[0], &plain[0] })
                    f->setModel (c.switchTo);

            // Indexed [step][channel]; processPairTwoSteps takes the whole 2 x 2 array and
            // replaces the inputs with the outputs.
            float x[2][2], expected[2][2];
            for (int step = 0; step < 2; ++step)
            {
                // t counts oversampled steps, so 0.025 per step is the first test's 0.05 per base
                // sample, and a click every 600 steps falls every 300 base samples.
                const float t = (float) (2 * n + step);
                x[step][0] = 0.5f * std::sin (0.025f * t) + ((2 * n + step) % 600 == 0 ? 0.8f : 0.0f);
                x[step][1] = 0.4f * std::sin (0.0155f * t + 1.0f);
                // Step 0 of each plain filter runs before step 1, the order processPairTwoSteps
                // has to reproduce.
                expected[step][0] = plain[0].process (x[step][0]);
                expected[step][1] = plain[1].process (x[step][1]);
            }

            VoiceFilter::processPairTwoSteps (pair[0], pair[1], x);
            for (int step = 0; step < 2; ++step)
                for (int ch = 0; ch < 2; ++ch)
                {
                    // All four outputs must match exactly; the message names the base sample, step
                    // and channel of the first mismatch.
                    ASSERT_EQ (x[step][ch], expected[step][ch]) << "sample " << n << ", step " << step << ", channel " << ch;
                    energy += expected[step][ch] * expected[step][ch];
                }
        }

        EXPECT_GT (energy, 10.0f);
    }
}
