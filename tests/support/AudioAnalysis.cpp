/*
 * Measures rendered sample buffers: level (rms, peak, maxStep), finiteness, and frequency content.
 * dominantFrequency picks the strongest bin of powerSpectrum, then scans toneMagnitude in 1/32-bin
 * steps around it to refine the estimate. powerShareAbove sums the same spectrum above a cutoff.
 * The Hann windows divide by count - 1, so spectral functions need at least two samples.
 */
#include "AudioAnalysis.h"

#include <juce_dsp/juce_dsp.h>
#include <algorithm>
#include <cmath>

namespace analysis
{
float rms (const float* samples, int count)
{
    if (count <= 0)
        return 0.0f;
    // Accumulates in double so rounding stays small over long buffers.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (double) samples[i] * samples[i];
    return (float) std::sqrt (sum / count);
}

float peak (const float* samples, int count)
{
    float p = 0.0f;
    for (int i = 0; i < count; ++i)
        p = std::max (p, std::abs (samples[i]));
    return p;
}

bool allFinite (const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        if (! std::isfinite (samples[i]))
            return false;
    return true;
}

float toneMagnitude (const float* samples, int count, double sampleRate, double hz)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (count - 1));
        const double angle = 2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate;
        re += w * samples[i] * std::cos (angle);
        im -= w * samples[i] * std::sin (angle);
        windowSum += w;
    }
    // The windowed product with a sine of amplitude A sums to about A * windowSum / 2, so doubling
    // and dividing by windowSum gives back A.
    return (float) (2.0 * std::sqrt (re * re + im * im) / windowSum);
}

double dominantFrequency (const float* samples, int count, double sampleRate, double minHz, double maxHz)
{
    // Coarse: the strongest FFT bin in range. Fine: a DFT scan around it.
    const auto power = powerSpectrum (samples, count);
    // The spectrum has fftSize / 2 + 1 bins, so this recovers fftSize; e.g. 1000 samples pad to
    // 1024, giving 513 bins of 48000 / 1024 = 46.875 Hz.
    const double binHz = sampleRate / (double) ((power.size() - 1) * 2);
    // Bin 0 (DC) is never chosen.
    const auto firstBin = (size_t) std::max (1.0, std::floor (minHz / binHz));
    const auto lastBin = std::min (power.size() - 1, (size_t) std::ceil (maxHz / binHz));

    size_t best = firstBin;
    for (size_t b = firstBin; b <= lastBin; ++b)
        if (power[b] > power[best])
            best = b;

    const double step = binHz / 32.0;
    // Keeps the bin's frequency if the clipped scan range is empty.
    double bestHz = best * binHz, bestMag = -1.0;
    // Covers 1.5 bins either side, 97 points before clipping to minHz and maxHz.
    for (double hz = std::max (minHz, (best - 1.5) * binHz); hz <= std::min (maxHz, (best + 1.5) * binHz); hz += step)
    {
        const double m = toneMagnitude (samples, count, sampleRate, hz);
        if (m > bestMag)
        {
            bestMag = m;
            bestHz = hz;
        }
    }
    return bestHz;
}

double zeroCrossingFrequency (const float* samples, int count, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (int i = 1; i < count; ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            // Linear interpolation between the two samples; e.g. -0.2 then 0.6 puts the crossing a
            // quarter of the way past i - 1.
            const double t = (i - 1) + samples[i - 1] / (double) (samples[i - 1] - samples[i]);
            // The first crossing only starts the span, so crossings counts whole periods between
            // first and last.
            if (first < 0.0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    }

    return crossings > 0 ? crossings * sampleRate / (last - first) : 0.0;
}

float maxStep (const float* samples, int count)
{
    float m = 0.0f;
    for (int i = 1; i < count; ++i)
        m = std::max (m, std::abs (samples[i] - samples[i - 1]));
    return m;
}

std::vector<float> powerSpectrum (const float* samples, int count)
{
    int order = 1;
    // Smallest power of two at or above count, never below 2.
    while ((1 << order) < count)
        ++order;
    const int size = 1 << order;

    juce::dsp::FFT fft (order);
    // JUCE's frequency-only transform works in place on twice the FFT size; the zeros pad short
    // input.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    for (int i = 0; i < count; ++i)
        data[(size_t) i] = samples[i] * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (count - 1)));

    fft.performFrequencyOnlyForwardTransform (data.data());
    std::vector<float> power ((size_t) size / 2 + 1);
    for (size_t i = 0; i < power.size(); ++i)
        power[i] = data[i] * data[i];
    return power;
}
double powerShareAbove (const float* samples, int count, double sampleRate, double hz)
{
    const auto power = powerSpectrum (samples, count);
    const double binHz = sampleRate / (double) ((power.size() - 1) * 2);
    // Tiny starting sums keep log10 finite, so silence gives 0 dB rather than NaN.
    double above = 1.0e-30, all = 1.0e-30;

    for (size_t b = 0; b < power.size(); ++b)
    {
        all += power[b];
        if ((double) b * binHz >= hz)
            above += power[b];
    }

    return 10.0 * std::log10 (above / all);
}
} // namespace analysis
