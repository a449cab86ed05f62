#pragma once

#include "DcBlocker.h"
#include "DriveShaper.h"
#include "Envelope.h"
#include "HalfBandDownsampler.h"
#include "Lfo.h"
#include "ModMatrix.h"
#include "ModeCrossfade.h"
#include "NoiseSource.h"
#include "ParameterSource.h"
#include "OscillatorQuad.h"
#include "SubOscillator.h"
#include "VoiceFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// The whole sound generator: one monophonic voice, stereo inside, rendered at twice
// the host rate and brought back down before the output stage. It reads its parameters
// through bound pointers to their raw atomic values, never locks and never allocates
// while rendering.
class SynthEngine
{
public:
    explicit SynthEngine (const ParameterSource& parameters);
    ~SynthEngine();

    // Host set-up thread, never while a block renders. A sample rate that is not finite
    // and above zero leaves the engine silent until the next valid prepare.
    void prepare (double sampleRate, int maxBlockSize);
    int getLatencySamples() const noexcept;

    // Audio thread. Adds the voice into [startSample, startSample + numSamples) of channels 0 and 1
    // (or (L + R) * 0.7071 into channel 0 of a mono buffer); never clears what is there.
    void render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void noteOn (int note, float velocity, bool legato) noexcept;
    void releaseAll() noexcept;

    bool isSounding() const noexcept { return ampEnvelope.isActive(); }

    // For tests: false makes every chunk compute both channels, even where the right one could
    // be the left's copy, as a reference for the linked rendering (which must sound the same).
    void setChannelLinkAllowed (bool allowed) noexcept { channelLinkAllowed = allowed; }
    int getCurrentNote() const noexcept { return currentNote.load (std::memory_order_relaxed); }

    // Written by the processor on the audio thread between engine calls.
    std::atomic<float> modWheel { 0.0f };
    std::atomic<float> aftertouch { 0.0f };
    std::atomic<float> pitchBendSemitones { 0.0f };
    std::atomic<float> bpm { 120.0f };

    // Each matrix slot's output of the last rendered sample, for the knob rings.
    std::array<std::atomic<float>, numModSlots> modSlotValues {};

    // The note passed to the last noteOn before the octave shift; -1 after releaseAll.
    std::atomic<int> currentNote { -1 };

private:
    struct AdsrParameterRefs
    {
        std::atomic<float>* attack = nullptr;
        std::atomic<float>* decay = nullptr;
        std::atomic<float>* sustain = nullptr;
        std::atomic<float>* release = nullptr;

        Envelope::Parameters read() const noexcept;
    };

    struct ParameterRefs
    {
        std::atomic<float> *phaseMode = nullptr, *mode = nullptr, *detuneMode = nullptr, *stereoMode = nullptr,
            *osc1Wave = nullptr, *osc2Wave = nullptr, *subWave = nullptr, *subMode = nullptr,
            *syncOsc1 = nullptr, *syncOsc2 = nullptr, *driveMode = nullptr, *drivePosition = nullptr,
            *driveAutoMakeup = nullptr, *filterModel = nullptr, *noiseColour = nullptr, *subRouting = nullptr,
            *velToFilterEnv = nullptr, *velToDrive = nullptr, *osc2PhaseOffset = nullptr, *lfo1Retrig = nullptr,
            *glideTime = nullptr, *octave = nullptr, *osc1Level = nullptr, *osc2Level = nullptr,
            *subLevel = nullptr, *drive = nullptr, *osc2Detune = nullptr, *osc2DetuneHz = nullptr,
            *osc1DcwDepth = nullptr, *osc2DcwDepth = nullptr, *oscDrift = nullptr, *subDcwDepth = nullptr,
            *filterCutoff = nullptr, *filterReso = nullptr, *filterEnvAmount = nullptr, *outputGain = nullptr,
            *lfo1Rate = nullptr, *lfo1Depth = nullptr, *lfo1Phase = nullptr, *noiseLevel = nullptr,
            *noiseRouting = nullptr, *osc1PulseWidth = nullptr, *osc2PulseWidth = nullptr, *driveGain = nullptr,
            *driveEnabled = nullptr, *filterEnabled = nullptr, *lfo1Shape = nullptr, *lfo1Sync = nullptr;
    };

    // The linear smoothers, in this order; the cutoff has its own multiplicative one.
    enum SmootherIndex
    {
        smOsc1Level, smOsc2Level, smSubLevel, smDrive, smOsc2Detune, smOsc2DetuneHz, smOsc1DcwDepth,
        smOsc2DcwDepth, smOscDrift, smSubDcwDepth, smFilterReso, smFilterEnvAmount,
        smOutputGain, smModWheel, smAftertouch, smPitchBend, smLfo1Rate, smLfo1Depth, smLfo1Phase,
        smNoiseLevel, smNoiseRouting, smOsc1PulseWidth, smOsc2PulseWidth, smDriveGain, smDriveEnabled,
        smFilterEnabled, smFilterAttack, smFilterDecay, smFilterSustain, smFilterRelease,
        numSmoothers
    };

    void bindParameters();
    void updateSmootherTargets() noexcept;
    void snapSmoothers() noexcept;
    void readMatrixSlots() noexcept;
    void applySourceSettings() noexcept;
    void applyNoteTimeSettings() noexcept;
    void applyEnvelopeParameters() noexcept;
    Envelope::Parameters filterEnvelopeParameters() const noexcept;
    void updateGlideCoefficient() noexcept;
    int octaveShift() const noexcept;
    void updateLfoSettings (float freeRate, float rateValue, float phaseDegrees) noexcept;
    void resetPhases (float osc2OffsetTurns) noexcept;
    void renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // What the per-sample loop of a chunk takes from the chunk's set-up.
    struct ChunkContext
    {
        float* frames = nullptr;
        bool linked = false;
        int channels = 2;
        bool anyPhaseFilter = false;
        bool noiseSilent = false;   // the noise level is 0 for the whole chunk
        DriveShaper* runningShapers[4] {};
        VoiceFilter* runningFilters[4] {};
        int numRunning = 0;
    };

    // The per-sample loop; returns the number of samples rendered (fewer when the voice ends).
    template <bool smoothersAtRest>
    int renderSamples (const ChunkContext& context, int n) noexcept;

    // The next value of a smoother, or its target when every smoother is known to rest.
    template <bool atRest>
    float smoothed (int index) noexcept
    {
        return atRest ? smoothers[index].getTargetValue() : smoothers[index].getNextValue();
    }
    float runChain (int channel, float input, int order, bool spare, float driveMix, float filterMix, float driveOutGain) noexcept;
    void runChainPair (const float (&input)[2], int order, bool spare, float driveMix, float filterMix, float driveOutGain,
                       float (&output)[2]) noexcept;
    void runChainTwoSteps (const float (&input)[2][2], int order, float driveMix, float filterMix, float driveOutGain,
                           float (&output)[2][2]) noexcept;
    void swapSparePair() noexcept;
    void finishDrivePositionFade() noexcept;
    bool updateChannelLink() noexcept;
    void clearSignalState() noexcept;
    void copyLeftStateToRight() noexcept;
    bool rightStateMatchesLeft() const noexcept;

    // 2^(x) for an exponent that rarely changes from one sample to the next.
    struct Exp2Cache
    {
        float scale;            // result = 2^(x * scale)
        float lastX = 0.0f;
        float lastValue = 1.0f;

        float get (float x) noexcept
        {
            if (x != lastX)
            {
                lastX = x;
                lastValue = std::exp2 (x * scale);
            }
            return lastValue;
        }
    };

    const ParameterSource& parameterSource;

    OscillatorQuad oscillators;   // osc 1 left, osc 1 right, osc 2 left, osc 2 right
    SubOscillator subOscillators[2];
    DcBlocker oversampledDcBlocker[2];
    DcBlocker outputDcBlocker[2];
    DriveShaper liveDrive[2];
    VoiceFilter liveFilter[2];
    NoiseSourcePair noise;   // left and right
    DriveShaper spareDrive[2];
    VoiceFilter spareFilter[2];
    Envelope ampEnvelope, filterEnvelope, dcwEnvelope1, dcwEnvelope2;
    Lfo lfo;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;   // reports the latency
    static constexpr float downTransitionWidth = 0.06f, downStopbandDb = -75.0f;
    HalfBandDownsampler downsampler { downTransitionWidth, downStopbandDb };   // its down-sampling half

    juce::SmoothedValue<float> smoothers[numSmoothers];
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother;

    ParameterRefs refs;
    AdsrParameterRefs ampRefs, filterRefs, dcw1Refs, dcw2Refs;
    MatrixSlotRefs matrixRefs[numModSlots];
    ModSlot matrixSlots[numModSlots];
    juce::NormalisableRange<float> lfoRateRange { 0.05f, 20.0f };

    double sampleRate = 44100.0;
    int chunkLength = 0;

    float glidedNote = 0.0f, targetNote = 0.0f, glideCoefficient = 1.0f;
    float noteVelocity = 1.0f, noteKey = 0.5f;
    float filterEnvVelocityScale = 1.0f, driveVelocityScale = 1.0f;

    ModeCrossfade drivePositionFade;   // 0 drive then filter, 1 filter then drive
    ModeCrossfade subRoutingFade;      // 0 before the drive, 1 after the filter
    int fadeInLength = 1, fadeInRemaining = 0;

    float lfoRateMod = 0.0f, lfoDepthMod = 0.0f, osc2PhaseMod = 0.0f;

    // Left and right run as one while nothing can make them differ (see updateChannelLink).
    bool channelsIdentical = true;   // the right channel's state equals the left's
    bool rightChannelStale = false;  // the last chunk computed only the left channel
    bool channelLinkAllowed = true;

    float lastLfoRateValue = -1.0f, lastLfoNormalisedRate = 0.0f;
    float lastLfoFreeRate = 0.0f, lastLfoPhase = 0.0f, lastLfoAppliedRate = 0.0f;
    int lastLfoShape = -1;
    bool lastLfoSynced = false;
    Exp2Cache pitchCache { 1.0f / 12.0f };                     // semitones from A4 -> ratio (x 440 below)
    Exp2Cache detuneCache { 1.0f / 12.0f };                    // detune in semitones -> ratio
    Exp2Cache preGainCache { 3.3219281f };                     // dB / 20 -> 10^(dB/20)
    Exp2Cache makeupCache { 3.3219281f };

    // Chunk constants.
    int mixMode = 0, detuneMode = 0, stereoMode = 0;
    bool autoMakeup = false;

    juce::AudioBuffer<float> scratchBuffer;
    std::vector<float> oversampledFrames;   // per base sample: even left, even right, odd left, odd right
    std::vector<float> blockGain;
    std::vector<float> postNoise[2];
};
