#pragma once

#include <emmintrin.h>

// The down half of a 2x half-band polyphase IIR oversampler (two paths of cascaded
// first-order all-passes), for a stereo signal whose left and right run as two lanes.
// Its filter and its arithmetic are those of juce::dsp::Oversampling's polyphase IIR
// stage, step for step, including that stage's flushing of tiny states to zero after
// every block; the engine makes its signal at the oversampled rate, so it needs no up half.
class HalfBandDownsampler
{
public:
    // Designs the filter (allocates): normalised transition width and stop-band level in dB.
    HalfBandDownsampler (float transitionWidth, float stopbandDb);

    void reset() noexcept;

    // `oversampled` holds 4 n floats: for each output sample, the even and then the odd
    // input sample, each as a left, right pair. Writes n samples to `left` and `right`.
    void process (const float* oversampled, float* left, float* right, int n) noexcept;

private:
    // Lanes: even left, even right (direct path), odd left, odd right (delayed path).
    static constexpr int maxSharedStages = 16;
    int numShared = 0;
    __m128 alphas[maxSharedStages] {};   // per stage both paths share
    __m128 states[maxSharedStages] {};
    float extraDirectAlpha = 0.0f;
    __m128 extraDirectState {};
    bool hasExtraDirectStage = false;
    __m128 delay {};              // the delayed path's last output, in the even lanes' place
};
