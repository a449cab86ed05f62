#include "SynthEngine.h"
#include "SimdConstant.h"
#include "WaveShape.h"

#include <algorithm>
#include <cmath>

namespace
{
inline float decibelsToGain (float dB, float floorDb) noexcept
{
    return dB > floorDb ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}

inline int clampWave (float raw) noexcept
{
    return std::clamp ((int) raw, 0, numWaves - 1);
}

// Pre- and post-chain weights of a sub routing: 0 before the drive, 1 after the filter.
inline void subRoutingWeights (int routing, float& pre, float& post) noexcept
{
    pre = routing == 0 ? 1.0f : 0.0f;
    post = routing == 1 ? 1.0f : 0.0f;
}
} // namespace

SynthEngine::SynthEngine (const ParameterSource& parameters)
    : parameterSource (parameters)
{
    // Built here so the audio thread never computes them.
    waveNormGains();

    for (auto& envelope : { &ampEnvelope, &filterEnvelope, &dcwEnvelope1, &dcwEnvelope2 })
    {
        envelope->setSampleRate (sampleRate);
        envelope->setParameters ({ 0.1f, 0.1f, 1.0f, 0.1f });
    }

    noise.setSeeds (0xc0ffee13u, 0xc0ffee13u);

    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (2);
    oversampler->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                       0.05f, -90.0f, downTransitionWidth, downStopbandDb);

    cutoffSmoother.setCurrentAndTargetValue (1.0f);
}

SynthEngine::~SynthEngine() = default;

int SynthEngine::getLatencySamples() const noexcept
{
    return (int) oversampler->getLatencyInSamples();
}

//==============================================================================
void SynthEngine::prepare (double newSampleRate, int maxBlockSize)
{
    bindParameters();

    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
    {
        // Nothing renders until a valid rate arrives.
        chunkLength = 0;
        return;
    }

    sampleRate = newSampleRate;
    const double os = 2.0 * sampleRate;
    const int chunk = std::max (64, maxBlockSize);

    // 1. Oscillators and subs at the oversampled rate; drift seeds per instance.
    oscillators.prepare (os);
    for (auto& sub : subOscillators)
        sub.prepare (os);

    const juce::int64 driftSeeds[4] = { 0xa1a1a1a1, 0xa2a2a2a2, 0xb1b1b1b1, 0xb2b2b2b2 };
    for (int i = 0; i < 4; ++i)
        oscillators.setDriftSeed (i, driftSeeds[i]);

    // 2. Crossfades last 5 ms at the oversampled rate.
    const int fadeLength = std::max (1, (int) (os * 0.005 + 0.5));

    for (auto* shaper : { &liveDrive[0], &liveDrive[1], &spareDrive[0], &spareDrive[1] })
        shaper->prepare (fadeLength);
    for (auto* filter : { &liveFilter[0], &liveFilter[1], &spareFilter[0], &spareFilter[1] })
        filter->prepare (os, fadeLength);

    drivePositionFade.setLength (fadeLength);
    subRoutingFade.setLength (fadeLength);

    // 3. Noise at the base rate.
    noise.prepare (sampleRate);
    noise.setSeeds (0xa1b2c3d4u, 0xd4c3b2a1u);

    // 4. Hard-sync partners.
    //    (fixed in the oscillators' lanes)

    // 5. DC blockers.
    for (auto& blocker : oversampledDcBlocker)
        blocker.prepare (os, 15.0f);
    for (auto& blocker : outputDcBlocker)
        blocker.prepare (sampleRate, 10.0f);

    // 6. Envelopes.
    for (auto* envelope : { &ampEnvelope, &filterEnvelope, &dcwEnvelope1, &dcwEnvelope2 })
        envelope->setSampleRate (sampleRate);

    // 7. LFO.
    lfo.prepare (sampleRate);

    // 8.-11. Buffers for the largest chunk (the oversampler itself only reports the latency).
    oversampledFrames.assign ((size_t) (4 * chunk), 0.0f);
    downsampler.reset();
    blockGain.assign ((size_t) chunk, 0.0f);
    for (auto& buffer : postNoise)
        buffer.assign ((size_t) chunk, 0.0f);

    fadeInLength = std::max (1, (int) (sampleRate * 0.003 + 0.5));
    fadeInRemaining = 0;

    if (scratchBuffer.getNumChannels() != 2 || scratchBuffer.getNumSamples() != chunk)
        scratchBuffer.setSize (2, chunk);

    // A voice may sound on through a new prepare, and not all of its state starts over (the
    // envelopes, the oscillators' shapes). A right channel that the last chunks did not compute
    // takes the left's state before the link is worked out afresh; channels that ran apart
    // stay apart.
    if (rightChannelStale)
    {
        copyLeftStateToRight();
        channelsIdentical = true;
    }
    rightChannelStale = false;
    lastLfoRateValue = -1.0f;
    lastLfoShape = -1;

    // 13.-15. Every smoothed value starts at its parameter's present setting.
    for (auto& smoother : smoothers)
        smoother.reset (sampleRate, 0.005);
    cutoffSmoother.reset (sampleRate, 0.005);

    updateSmootherTargets();
    readMatrixSlots();
    snapSmoothers();

    updateLfoSettings (smoothers[smLfo1Rate].getCurrentValue(), smoothers[smLfo1Rate].getCurrentValue(),
                       smoothers[smLfo1Phase].getCurrentValue());

    chunkLength = chunk;
}

void SynthEngine::bindParameters()
{
    const auto bind = [this] (const char* id) { return parameterSource.getRawParameterValue (id); };

    refs.phaseMode = bind ("phaseMode");
    refs.mode = bind ("mode");
    refs.detuneMode = bind ("detuneMode");
    refs.stereoMode = bind ("stereoMode");
    refs.osc1Wave = bind ("osc1Wave");
    refs.osc2Wave = bind ("osc2Wave");
    refs.subWave = bind ("subWave");
    refs.subMode = bind ("subMode");
    refs.syncOsc1 = bind ("syncOsc1");
    refs.syncOsc2 = bind ("syncOsc2");
    refs.driveMode = bind ("driveMode");
    refs.drivePosition = bind ("drivePosition");
    refs.driveAutoMakeup = bind ("driveAutoMakeup");
    refs.filterModel = bind ("filterModel");
    refs.noiseColour = bind ("noiseColour");
    refs.subRouting = bind ("subRouting");
    refs.velToFilterEnv = bind ("velToFilterEnv");
    refs.velToDrive = bind ("velToDrive");
    refs.osc2PhaseOffset = bind ("osc2PhaseOffset");
    refs.lfo1Retrig = bind ("lfo1Retrig");
    refs.glideTime = bind ("glideTime");
    refs.octave = bind ("octave");
    refs.osc1Level = bind ("osc1Level");
    refs.osc2Level = bind ("osc2Level");
    refs.subLevel = bind ("subLevel");
    refs.drive = bind ("drive");
    refs.osc2Detune = bind ("osc2Detune");
    refs.osc2DetuneHz = bind ("osc2DetuneHz");
    refs.osc1DcwDepth = bind ("osc1DcwDepth");
    refs.osc2DcwDepth = bind ("osc2DcwDepth");
    refs.oscDrift = bind ("oscDrift");
    refs.subDcwDepth = bind ("subDcwDepth");
    refs.filterCutoff = bind ("filterCutoff");
    refs.filterReso = bind ("filterReso");
    refs.filterEnvAmount = bind ("filterEnvAmount");
    refs.outputGain = bind ("outputGain");
    refs.lfo1Rate = bind ("lfo1Rate");
    refs.lfo1Depth = bind ("lfo1Depth");
    refs.lfo1Phase = bind ("lfo1Phase");
    refs.noiseLevel = bind ("noiseLevel");
    refs.noiseRouting = bind ("noiseRouting");
    refs.osc1PulseWidth = bind ("osc1PulseWidth");
    refs.osc2PulseWidth = bind ("osc2PulseWidth");
    refs.driveGain = bind ("driveGain");
    refs.driveEnabled = bind ("driveEnabled");
    refs.filterEnabled = bind ("filterEnabled");
    refs.lfo1Shape = bind ("lfo1Shape");
    refs.lfo1Sync = bind ("lfo1Sync");

    for (int n = 0; n < numModSlots; ++n)
    {
        const auto slot = juce::String (n + 1);
        matrixRefs[n].source = parameterSource.getRawParameterValue ("mod" + slot + "Source");
        matrixRefs[n].destination = parameterSource.getRawParameterValue ("mod" + slot + "Dest");
        matrixRefs[n].amount = parameterSource.getRawParameterValue ("mod" + slot + "Amount");
        matrixRefs[n].curve = parameterSource.getRawParameterValue ("matrix" + slot + "Curve");
    }

    const auto bindEnvelope = [this] (AdsrParameterRefs& target, const juce::String& prefix)
    {
        target.attack = parameterSource.getRawParameterValue (prefix + "Attack");
        target.decay = parameterSource.getRawParameterValue (prefix + "Decay");
        target.sustain = parameterSource.getRawParameterValue (prefix + "Sustain");
        target.release = parameterSource.getRawParameterValue (prefix + "Release");
    };

    bindEnvelope (ampRefs, "amp");
    bindEnvelope (filterRefs, "filter");
    bindEnvelope (dcw1Refs, "osc1Dcw");
    bindEnvelope (dcw2Refs, "osc2Dcw");

    if (const auto* range = parameterSource.getParameterRange ("lfo1Rate"))
        lfoRateRange = *range;
}

Envelope::Parameters SynthEngine::AdsrParameterRefs::read() const noexcept
{
    return { readParameter (attack), readParameter (decay), readParameter (sustain), readParameter (release) };
}

//==============================================================================
void SynthEngine::updateSmootherTargets() noexcept
{
    const auto set = [this] (int index, float target) { smoothers[index].setTargetValue (target); };
    const auto unit = [] (const std::atomic<float>* p) { return std::clamp (readParameter (p), 0.0f, 1.0f); };
    const auto onOff = [] (const std::atomic<float>* p) { return readParameter (p) > 0.5f ? 1.0f : 0.0f; };

    set (smOsc1Level, decibelsToGain (readParameter (refs.osc1Level), -90.0f));
    set (smOsc2Level, decibelsToGain (readParameter (refs.osc2Level), -90.0f));
    set (smSubLevel, decibelsToGain (readParameter (refs.subLevel), -110.0f));
    set (smDrive, readParameter (refs.drive));
    set (smOsc2Detune, readParameter (refs.osc2Detune));
    set (smOsc2DetuneHz, readParameter (refs.osc2DetuneHz));
    set (smOsc1DcwDepth, unit (refs.osc1DcwDepth));
    set (smOsc2DcwDepth, unit (refs.osc2DcwDepth));
    set (smOscDrift, unit (refs.oscDrift));
    set (smSubDcwDepth, unit (refs.subDcwDepth));
    cutoffSmoother.setTargetValue (std::clamp (readParameter (refs.filterCutoff, 20000.0f), 20.0f, 20000.0f));
    set (smFilterReso, unit (refs.filterReso));
    set (smFilterEnvAmount, readParameter (refs.filterEnvAmount));
    set (smOutputGain, decibelsToGain (readParameter (refs.outputGain), -90.0f));
    set (smModWheel, modWheel.load (std::memory_order_relaxed));
    set (smAftertouch, aftertouch.load (std::memory_order_relaxed));
    set (smPitchBend, pitchBendSemitones.load (std::memory_order_relaxed));
    set (smLfo1Rate, std::clamp (readParameter (refs.lfo1Rate), 0.05f, 20.0f));
    set (smLfo1Depth, unit (refs.lfo1Depth));
    set (smLfo1Phase, std::clamp (readParameter (refs.lfo1Phase), -180.0f, 180.0f));
    set (smNoiseLevel, decibelsToGain (readParameter (refs.noiseLevel), -90.0f));
    set (smNoiseRouting, unit (refs.noiseRouting));
    set (smOsc1PulseWidth, std::clamp (readParameter (refs.osc1PulseWidth), 0.05f, 0.95f));
    set (smOsc2PulseWidth, std::clamp (readParameter (refs.osc2PulseWidth), 0.05f, 0.95f));
    set (smDriveGain, decibelsToGain (readParameter (refs.driveGain), -90.0f));
    set (smDriveEnabled, onOff (refs.driveEnabled));
    set (smFilterEnabled, onOff (refs.filterEnabled));
    set (smFilterAttack, std::clamp (readParameter (filterRefs.attack, 0.005f), 0.0f, 4.0f));
    set (smFilterDecay, std::clamp (readParameter (filterRefs.decay, 0.5f), 0.0f, 4.0f));
    set (smFilterSustain, std::clamp (readParameter (filterRefs.sustain, 0.6f), 0.0f, 1.0f));
    set (smFilterRelease, std::clamp (readParameter (filterRefs.release, 0.3f), 0.0f, 4.0f));
}

void SynthEngine::snapSmoothers() noexcept
{
    for (auto& smoother : smoothers)
        smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    cutoffSmoother.setCurrentAndTargetValue (cutoffSmoother.getTargetValue());
}

void SynthEngine::readMatrixSlots() noexcept
{
    for (int i = 0; i < numModSlots; ++i)
        matrixSlots[i] = matrixRefs[i].read();
}

Envelope::Parameters SynthEngine::filterEnvelopeParameters() const noexcept
{
    return { smoothers[smFilterAttack].getCurrentValue(), smoothers[smFilterDecay].getCurrentValue(),
             smoothers[smFilterSustain].getCurrentValue(), smoothers[smFilterRelease].getCurrentValue() };
}

void SynthEngine::applyEnvelopeParameters() noexcept
{
    ampEnvelope.setParameters (ampRefs.read());
    filterEnvelope.setParameters (filterEnvelopeParameters());

    const auto dcw1 = dcw1Refs.read();
    const auto dcw2 = dcw2Refs.read();
    oscillators.getDcwEnvelope (0).setParameters (dcw1);
    oscillators.getDcwEnvelope (1).setParameters (dcw1);
    dcwEnvelope1.setParameters (dcw1);
    oscillators.getDcwEnvelope (2).setParameters (dcw2);
    oscillators.getDcwEnvelope (3).setParameters (dcw2);
    dcwEnvelope2.setParameters (dcw2);
}

int SynthEngine::octaveShift() const noexcept
{
    return std::clamp ((int) readParameter (refs.octave), 0, 4) * 12 - 24;
}

void SynthEngine::updateGlideCoefficient() noexcept
{
    const float t = std::min (readParameter (refs.glideTime), 2.0f);
    glideCoefficient = t > 0.0f ? 1.0f - (float) std::exp (-1.0 / (sampleRate * t)) : 1.0f;
}

void SynthEngine::updateLfoSettings (float freeRate, float rateValue, float phaseDegrees) noexcept
{
    if (rateValue != lastLfoRateValue)
    {
        lastLfoRateValue = rateValue;
        lastLfoNormalisedRate = lfoRateRange.convertTo0to1 (juce::jlimit (lfoRateRange.start, lfoRateRange.end, rateValue));
    }

    const int shape = (int) readParameter (refs.lfo1Shape);
    const bool synced = (int) readParameter (refs.lfo1Sync) == 1;

    // Most samples change nothing; updating with the same settings would change nothing either.
    if (freeRate == lastLfoFreeRate && phaseDegrees == lastLfoPhase && shape == lastLfoShape && synced == lastLfoSynced
        && lastLfoNormalisedRate == lastLfoAppliedRate)
        return;

    lastLfoFreeRate = freeRate;
    lastLfoPhase = phaseDegrees;
    lastLfoShape = shape;
    lastLfoSynced = synced;
    lastLfoAppliedRate = lastLfoNormalisedRate;
    lfo.update (freeRate, lastLfoNormalisedRate, phaseDegrees, shape, synced);
}

//==============================================================================
void SynthEngine::applySourceSettings() noexcept
{
    // Waves, sub mode and noise colour switch at once.
    const auto& gains = waveNormGains();

    const int wave1 = clampWave (readParameter (refs.osc1Wave));
    const int wave2 = clampWave (readParameter (refs.osc2Wave));
    oscillators.setWave (0, wave1, gains[(size_t) wave1]);
    oscillators.setWave (1, wave2, gains[(size_t) wave2]);

    const int subWave = clampWave (readParameter (refs.subWave));
    for (auto& sub : subOscillators)
    {
        sub.mode = (int) readParameter (refs.subMode);
        sub.wave = subWave;
        sub.gain = gains[(size_t) subWave];
    }

    const int colour = (int) readParameter (refs.noiseColour);
    noise.setColour (colour);
}

void SynthEngine::applyNoteTimeSettings() noexcept
{
    applySourceSettings();
    applyEnvelopeParameters();

    const bool sync1 = readParameter (refs.syncOsc1) > 0.5f;
    const bool sync2 = readParameter (refs.syncOsc2) > 0.5f;
    oscillators.setSyncEnabled (0, sync1);
    oscillators.setSyncEnabled (1, sync2);

    const int driveMode = (int) readParameter (refs.driveMode);
    for (auto* shaper : { &liveDrive[0], &liveDrive[1], &spareDrive[0], &spareDrive[1] })
        shaper->setModeImmediately (driveMode);

    const int filterModel = (int) readParameter (refs.filterModel);
    for (auto* filter : { &liveFilter[0], &liveFilter[1], &spareFilter[0], &spareFilter[1] })
        filter->setModelImmediately (filterModel);

    if (drivePositionFade.isFading())
        finishDrivePositionFade();

    drivePositionFade.jumpTo ((int) readParameter (refs.drivePosition));
    subRoutingFade.jumpTo ((int) readParameter (refs.subRouting));
}

void SynthEngine::resetPhases (float osc2OffsetTurns) noexcept
{
    oscillators.setPhase (0, 0.0f);
    oscillators.setPhase (1, 0.0f);
    oscillators.setPhase (2, osc2OffsetTurns);
    oscillators.setPhase (3, osc2OffsetTurns);

    for (auto& sub : subOscillators)
        sub.phase = 0.0f;

    lfo.restartPhase (0.0f);
}

void SynthEngine::noteOn (int note, float velocity, bool legato) noexcept
{
    const bool wasSounding = ampEnvelope.isActive();

    currentNote.store (note, std::memory_order_relaxed);
    targetNote = (float) std::clamp (note + octaveShift(), 0, 127);
    if (! wasSounding)
        glidedNote = targetNote;

    noteVelocity = std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f;
    noteKey = targetNote / 127.0f;

    applyNoteTimeSettings();

    driveVelocityScale = 1.0f + (noteVelocity - 1.0f) * std::clamp (readParameter (refs.velToDrive), 0.0f, 1.0f);
    filterEnvVelocityScale = 1.0f + (noteVelocity - 1.0f) * std::clamp (readParameter (refs.velToFilterEnv), 0.0f, 1.0f);

    updateGlideCoefficient();

    if (! legato)
    {
        const int phaseMode = (int) readParameter (refs.phaseMode);

        if (phaseMode == 2 || (phaseMode == 1 && ! wasSounding))
            resetPhases ((readParameter (refs.osc2PhaseOffset) + osc2PhaseMod) / 360.0f);

        if ((int) readParameter (refs.lfo1Retrig) == 1)
            lfo.restartPhase (0.0f);
    }

    if (! wasSounding)
    {
        updateSmootherTargets();
        snapSmoothers();
        fadeInRemaining = fadeInLength;
    }

    if (! legato)
    {
        for (int lane = 0; lane < OscillatorQuad::numLanes; ++lane)
            oscillators.getDcwEnvelope (lane).noteOn();
        for (auto* envelope : { &ampEnvelope, &filterEnvelope, &dcwEnvelope1, &dcwEnvelope2 })
            envelope->noteOn();
    }
}

void SynthEngine::releaseAll() noexcept
{
    for (int lane = 0; lane < OscillatorQuad::numLanes; ++lane)
        oscillators.getDcwEnvelope (lane).noteOff();
    for (auto* envelope : { &ampEnvelope, &filterEnvelope, &dcwEnvelope1, &dcwEnvelope2 })
        envelope->noteOff();

    currentNote.store (-1, std::memory_order_relaxed);
}

//==============================================================================
void SynthEngine::render (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (numSamples <= 0 || chunkLength <= 0 || ! ampEnvelope.isActive())
        return;

    numSamples = std::min (numSamples, buffer.getNumSamples() - startSample);

    for (int done = 0; done < numSamples;)
    {
        if (! ampEnvelope.isActive())
            return;

        const int n = std::min (chunkLength, numSamples - done);
        renderBlock (buffer, startSample + done, n);
        done += n;
    }
}

void SynthEngine::swapSparePair() noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        std::swap (liveDrive[ch], spareDrive[ch]);
        std::swap (liveFilter[ch], spareFilter[ch]);
    }
}

bool SynthEngine::updateChannelLink() noexcept
{
    // Left and right differ only through stereo detune, drift and the pre-filter noise.
    const auto settledAt = [] (const juce::SmoothedValue<float>& v, float value)
    {
        return v.getCurrentValue() == value && v.getTargetValue() == value;
    };

    bool symmetric = channelLinkAllowed && stereoMode == 1
                     && settledAt (smoothers[smOscDrift], 0.0f)
                     && (settledAt (smoothers[smNoiseLevel], 0.0f) || settledAt (smoothers[smNoiseRouting], 1.0f));

    for (const auto& slot : matrixSlots)
        if (slot.destination == modDestDrift && slot.source != modSourceOff && slot.amount != 0.0f)
            symmetric = false;

    if (symmetric && ! rightChannelStale && ! channelsIdentical && fadeInRemaining == fadeInLength)
    {
        // A note from silence: channels that ran apart may have come together again (the
        // phases reset, the filters cleared when the last note ended). They run as one only
        // when they have: what made them differ before, a drift that moved the phases apart
        // or noise in the filters, is still heard in a channel whose state differs.
        channelsIdentical = rightStateMatchesLeft();
    }

    const bool linked = symmetric && (rightChannelStale || channelsIdentical);

    if (! linked)
    {
        // The right channel runs on its own from here: bring it up to date first.
        if (rightChannelStale)
            copyLeftStateToRight();
        channelsIdentical = false;
    }

    rightChannelStale = linked;
    return linked;
}

void SynthEngine::copyLeftStateToRight() noexcept
{
    oscillators.copyLane (0, 1);
    oscillators.copyLane (2, 3);
    subOscillators[1] = subOscillators[0];
    oversampledDcBlocker[1] = oversampledDcBlocker[0];
    liveDrive[1] = liveDrive[0];
    liveFilter[1] = liveFilter[0];
    spareDrive[1] = spareDrive[0];
    spareFilter[1] = spareFilter[0];
}

bool SynthEngine::rightStateMatchesLeft() const noexcept
{
    // What copyLeftStateToRight would copy, less the subs: the right one only ever takes the
    // left's phase.
    return oscillators.lanesMatch (0, 1) && oscillators.lanesMatch (2, 3)
           && oversampledDcBlocker[1].hasSameState (oversampledDcBlocker[0])
           && liveDrive[1].hasSameState (liveDrive[0]) && liveFilter[1].hasSameState (liveFilter[0])
           && spareDrive[1].hasSameState (spareDrive[0]) && spareFilter[1].hasSameState (spareFilter[0]);
}

void SynthEngine::finishDrivePositionFade() noexcept
{
    // The pair that ran the new order carries on with its state; the other is cleared.
    swapSparePair();
    for (int ch = 0; ch < 2; ++ch)
    {
        spareDrive[ch].clear();
        spareFilter[ch].clear();
    }
    drivePositionFade.stop();
}

float SynthEngine::runChain (int channel, float u, int order, bool spare, float driveMix, float filterMix, float driveOutGain) noexcept
{
    auto& shaper = spare ? spareDrive[channel] : liveDrive[channel];
    auto& filter = spare ? spareFilter[channel] : liveFilter[channel];

    if (order == 0)
    {
        const float d = shaper.process (u);
        const float v = (d * driveOutGain - u) * driveMix + u;
        const float w = filter.process (v);
        return (w - v) * filterMix + v;
    }

    const float w = filter.process (u);
    const float v = (w - u) * filterMix + u;
    const float d = shaper.process (v);
    return (d * driveOutGain - v) * driveMix + v;
}

void SynthEngine::runChainPair (const float (&u)[2], int order, bool spare, float driveMix, float filterMix, float driveOutGain,
                                float (&out)[2]) noexcept
{
    // runChain for left and right, the two drive shapers together.
    auto* shapers = spare ? spareDrive : liveDrive;
    auto* filters = spare ? spareFilter : liveFilter;

    if (order == 0)
    {
        float d[2] = { u[0], u[1] };
        DriveShaper::processPair (shapers[0], shapers[1], d[0], d[1]);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float v = (d[ch] * driveOutGain - u[ch]) * driveMix + u[ch];
            const float w = filters[ch].process (v);
            out[ch] = (w - v) * filterMix + v;
        }
        return;
    }

    float v[2], d[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        const float w = filters[ch].process (u[ch]);
        v[ch] = d[ch] = (w - u[ch]) * filterMix + u[ch];
    }
    DriveShaper::processPair (shapers[0], shapers[1], d[0], d[1]);
    for (int ch = 0; ch < 2; ++ch)
        out[ch] = (d[ch] * driveOutGain - v[ch]) * driveMix + v[ch];
}

// Always inlined into the per-sample loop, its one caller.
__attribute__ ((always_inline)) inline void SynthEngine::runChainTwoSteps (const float (&u)[2][2], int order, float driveMix,
                                                                            float filterMix, float driveOutGain,
                                                                            float (&out)[2][2]) noexcept
{
    // runChainPair for both oversampled steps of the live pair; each filter still takes its
    // two steps in order, the drive shapers take all four inputs at once.
    if (order == 0)
    {
        float d[4] = { u[0][0], u[0][1], u[1][0], u[1][1] };
        DriveShaper::processTwoSteps (liveDrive[0], liveDrive[1], d);
        float v[2][2], w[2][2];
        for (int step = 0; step < 2; ++step)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = u[step][ch];
                v[step][ch] = w[step][ch] = (d[2 * step + ch] * driveOutGain - x) * driveMix + x;
            }
        }
        VoiceFilter::processPairTwoSteps (liveFilter[0], liveFilter[1], w);
        for (int step = 0; step < 2; ++step)
            for (int ch = 0; ch < 2; ++ch)
                out[step][ch] = (w[step][ch] - v[step][ch]) * filterMix + v[step][ch];
        return;
    }

    float v[4], d[4];
    float w[2][2] = { { u[0][0], u[0][1] }, { u[1][0], u[1][1] } };
    VoiceFilter::processPairTwoSteps (liveFilter[0], liveFilter[1], w);
    for (int step = 0; step < 2; ++step)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const float x = u[step][ch];
            v[2 * step + ch] = d[2 * step + ch] = (w[step][ch] - x) * filterMix + x;
        }
    }
    DriveShaper::processTwoSteps (liveDrive[0], liveDrive[1], d);
    for (int step = 0; step < 2; ++step)
        for (int ch = 0; ch < 2; ++ch)
            out[step][ch] = (d[2 * step + ch] * driveOutGain - v[2 * step + ch]) * driveMix + v[2 * step + ch];
}

template <bool smoothersAtRest>
QUARVEX_AVX_CLONES int SynthEngine::renderSamples (const ChunkContext& context, int n) noexcept
{
    float* const frames = context.frames;
    const bool linked = context.linked;
    const int channels = context.channels;
    const bool anyPhaseFilter = context.anyPhaseFilter;
    const bool noiseSilent = context.noiseSilent;
    DriveShaper* const* runningShapers = context.runningShapers;
    VoiceFilter* const* runningFilters = context.runningFilters;
    const int numRunning = context.numRunning;

    ModResult mod;   // every entry no active slot touches stays 0 for the chunk
    const auto activeSlots = findActiveModSlots (matrixSlots);
    float sources[numModSources] {};
    float lastCutoff = -1.0f, lastResonance = -1.0f;
    const auto filterRateTerms = VoiceFilter::makeRateTerms (2.0 * sampleRate);
    int rendered = n;

    for (int j = 0; j < n; ++j)
    {
        // 1. Glide, linear in pitch.
        glidedNote += (targetNote - glidedNote) * glideCoefficient;

        // 2.-4. Control envelopes and controllers.
        const float fe = filterEnvelope.getNextSample();
        const float wheel = smoothed<smoothersAtRest> (smModWheel);
        const float pressure = smoothed<smoothersAtRest> (smAftertouch);
        const float dcw1 = dcwEnvelope1.getNextSample();
        const float dcw2 = dcwEnvelope2.getNextSample();

        // 5.-6. LFO.
        const float lfoRate = smoothed<smoothersAtRest> (smLfo1Rate);
        const float lfoPhase = smoothed<smoothersAtRest> (smLfo1Phase);
        // With the smoothers at rest only the rate's modulation can move the settings after the
        // chunk's first sample (shape and sync are read with it, as the other discrete settings).
        const float freeRate = std::clamp (lfoRate + lfoRateMod, 0.001f, 200.0f);
        if (! smoothersAtRest || j == 0 || freeRate != lastLfoFreeRate)
            updateLfoSettings (freeRate, lfoRate, lfoPhase);
        const float depth = std::clamp (smoothed<smoothersAtRest> (smLfo1Depth) + lfoDepthMod, 0.0f, 1.0f);
        const float lfoOut = depth != 0.0f ? depth * lfo.currentValue() : 0.0f;
        lfo.advance();

        // 7. Matrix.
        sources[modSourceVelocity] = noteVelocity;
        sources[modSourceKey] = noteKey;
        sources[modSourceModWheel] = wheel;
        sources[modSourceAftertouch] = pressure;
        sources[modSourceLfo1] = lfoOut;
        sources[modSourceDcwEnv1] = dcw1;
        sources[modSourceDcwEnv2] = dcw2;
        evaluateActiveModSlots (activeSlots, sources, mod);
        osc2PhaseMod = mod.sums[modDestOsc2Phase];

        // 8. Pitch.
        const float bend = smoothed<smoothersAtRest> (smPitchBend);
        const float semitones = mod.sums[modDestPitch] + bend;
        const float f = 440.0f * pitchCache.get (glidedNote - 69.0f + semitones);

        // 9. Oscillator 2 detune.
        float f2Left, f2Right;
        if (detuneMode == 1)
        {
            const float h = smoothed<smoothersAtRest> (smOsc2DetuneHz) + mod.sums[modDestOsc2DetuneHz];
            smoothed<smoothersAtRest> (smOsc2Detune);
            f2Left = f + h;
            f2Right = stereoMode == 1 ? f + h : f - h;
        }
        else
        {
            const float c = smoothed<smoothersAtRest> (smOsc2Detune) + mod.sums[modDestOsc2Detune];
            smoothed<smoothersAtRest> (smOsc2DetuneHz);
            const float q = detuneCache.get (c / 100.0f);
            f2Left = f * q;
            f2Right = stereoMode == 1 ? f * q : f / q;
        }

        // 10. Oscillator settings.
        const float depth1 = std::clamp (smoothed<smoothersAtRest> (smOsc1DcwDepth) + mod.sums[modDestOsc1Dcw], 0.0f, 1.0f);
        const float depth2 = std::clamp (smoothed<smoothersAtRest> (smOsc2DcwDepth) + mod.sums[modDestOsc2Dcw], 0.0f, 1.0f);
        const float drift = std::clamp (smoothed<smoothersAtRest> (smOscDrift) + mod.sums[modDestDrift], 0.0f, 1.0f);
        const float subDcw = std::clamp (smoothed<smoothersAtRest> (smSubDcwDepth) + mod.sums[modDestSubDcw], 0.0f, 1.0f);
        const float pw1 = std::clamp (smoothed<smoothersAtRest> (smOsc1PulseWidth) + mod.sums[modDestOsc1Pw], 0.05f, 0.95f);
        const float pw2 = std::clamp (smoothed<smoothersAtRest> (smOsc2PulseWidth) + mod.sums[modDestOsc2Pw], 0.05f, 0.95f);
        const float oscFrequencies[4] = { f, f, f2Left, f2Right };

        for (int i = 0; i < 4; ++i)
        {
            oscillators.setFrequency (i, oscFrequencies[i]);
            oscillators.setDcwDepth (i, i < 2 ? depth1 : depth2);
            oscillators.setDriftAmount (i, drift);
            oscillators.setPulseWidth (i, i < 2 ? pw1 : pw2);
        }

        const float subIncrement = f * 0.5f * subOscillators[0].reciprocalRate;
        for (auto& sub : subOscillators)
        {
            sub.increment = subIncrement;
            sub.dcw = subDcw;
        }

        // 11. Levels.
        const float g1 = applyDecibelModulation (smoothed<smoothersAtRest> (smOsc1Level), mod.sums[modDestOsc1Level]);
        const float g2 = applyDecibelModulation (smoothed<smoothersAtRest> (smOsc2Level), mod.sums[modDestOsc2Level]);
        const float gs = applyDecibelModulation (smoothed<smoothersAtRest> (smSubLevel), mod.sums[modDestSubLevel]);

        // 12. Drive.
        const float k = smoothed<smoothersAtRest> (smDrive) * driveVelocityScale + mod.sums[modDestDrive];
        float makeup = 1.0f;
        if (autoMakeup && k > 0.01f)
        {
            const int curve = liveDrive[0].getMode();
            const float m = curve == DriveShaper::diode ? 0.55f : (curve == DriveShaper::fold ? 0.4f : 0.5f);
            makeup = makeupCache.get (m * k / 20.0f);
        }
        const float driveOutGain = smoothed<smoothersAtRest> (smDriveGain) * makeup;
        const float driveMix = std::clamp (smoothed<smoothersAtRest> (smDriveEnabled), 0.0f, 1.0f);
        const float filterMix = std::clamp (smoothed<smoothersAtRest> (smFilterEnabled), 0.0f, 1.0f);
        const float preGain = preGainCache.get (std::clamp (k, 0.0f, 24.0f) / 20.0f);
        for (int i = 0; i < numRunning; ++i)
            runningShapers[i]->setPreGain (preGain);

        // 13. Cutoff: computed once, shared by all four filters.
        const float baseCutoff = cutoffSmoother.getNextValue();
        const float envAmount = smoothed<smoothersAtRest> (smFilterEnvAmount);
        const float exponent = ((envAmount * filterEnvVelocityScale + mod.sums[modDestFilterEnv]) * fe + mod.sums[modDestCutoff]) / 12.0f;
        const float cutoff = std::clamp (baseCutoff * std::exp2 (exponent), 20.0f, 20000.0f);
        if (cutoff != lastCutoff)
        {
            const auto coefficients = VoiceFilter::makeCoefficients (cutoff, filterRateTerms, anyPhaseFilter);
            for (int i = 0; i < numRunning; ++i)
                runningFilters[i]->setCoefficients (coefficients);
            lastCutoff = cutoff;
        }

        // 14. Resonance.
        const float resonance = std::clamp (smoothed<smoothersAtRest> (smFilterReso) + mod.sums[modDestResonance], 0.0f, 1.0f);
        if (resonance != lastResonance)
        {
            for (int i = 0; i < numRunning; ++i)
                runningFilters[i]->setResonance (resonance);
            lastResonance = resonance;
        }

        // 15. Amplitude, applied after downsampling.
        const float amp = ampEnvelope.getNextSample();
        const float output = applyDecibelModulation (smoothed<smoothersAtRest> (smOutputGain), mod.sums[modDestOutput]);
        blockGain[(size_t) j] = output * amp * mod.ampFactor;

        // 16. The LFO's own modulation acts from the next sample.
        lfoRateMod = mod.sums[modDestLfo1Rate];
        lfoDepthMod = mod.sums[modDestLfo1Depth];

        // 17. Noise split before and after the filter.
        const float routingMix = std::clamp (smoothed<smoothersAtRest> (smNoiseRouting), 0.0f, 1.0f);
        const float noiseLevel = smoothed<smoothersAtRest> (smNoiseLevel);
        const float noiseGain = noiseSilent ? 0.0f : applyDecibelModulation (noiseLevel, mod.sums[modDestNoiseLevel]);
        const float preNoiseGain = (1.0f - routingMix) * noiseGain;
        const float postNoiseGain = routingMix * noiseGain;

        // Each source gives three values every sample, in the order they are used: one after
        // the filter, then one before it at each oversampled step. It gives all three whatever
        // the split: a share turned off skips its multiply, not its draws, so the pink and brown
        // filters step at one pace and the colour and level hold at every routing. (While the
        // level rests at 0 the chunk's draws are all made after the loop, in one go.)
        __m128 noiseDraws[3];
        if (! noiseSilent)
            noise.next (noiseDraws, 3);

        if (! noiseSilent && postNoiseGain != 0.0f)
        {
            alignas (16) float values[4];
            _mm_store_ps (values, _mm_mul_ps (noiseDraws[0], _mm_set1_ps (postNoiseGain)));
            postNoise[0][(size_t) j] = values[0];
            postNoise[1][(size_t) j] = values[1];
        }
        else
        {
            postNoise[0][(size_t) j] = postNoise[1][(size_t) j] = 0.0f;
        }

        // Silent sources still advance, but nothing is computed for them.
        const bool ring = mixMode == 1;
        const bool hear1 = g1 != 0.0f && (! ring || g2 != 0.0f);
        const bool hear2 = g2 != 0.0f && (! ring || g1 != 0.0f);
        const bool hearSub = gs != 0.0f;

        // 18. Two oversampled steps: first what enters the chain at each, then the chain. The
        //     chain's input never depends on its output, so the drive shapers (memoryless but
        //     for the fold's last input, kept in order) can take both steps at once. The sub
        //     takes its two steps at once too: nothing else reaches its state.
        float subSteps[2] {};
        if (hearSub)
            subOscillators[0].tickTwice (subSteps);
        else
        {
            subOscillators[0].advance();
            subOscillators[0].advance();
        }

        float chainInputs[2][2] {}, postShares[2][2] {};
        for (int step = 0; step < 2; ++step)
        {
            // Oscillator 1 left, 1 right, 2 left, 2 right (the order hard sync relies on), as
            // four lanes; with linked channels only the left ones.
            float osc[4] {};
            if (linked)
                oscillators.nextLeftSamples (hear1, hear2, osc[0], osc[2]);
            else
                oscillators.nextSamples (hear1, hear2, osc);

            // The two subs have the same settings, increment and phase whenever both run (no
            // detune, drift or noise reaches them), so the right one takes the left's value.
            float sub[2] {};
            if (hearSub)
                sub[0] = subSteps[step] * gs;

            if (channels == 2)
            {
                subOscillators[1].phase = subOscillators[0].phase;
                sub[1] = sub[0];
            }

            alignas (16) float preNoise[4] {};
            if (! noiseSilent && preNoiseGain != 0.0f)
                _mm_store_ps (preNoise, _mm_mul_ps (noiseDraws[1 + step], _mm_set1_ps (preNoiseGain)));

            float preWeight, postWeight;
            subRoutingWeights (subRoutingFade.getCurrent(), preWeight, postWeight);
            if (subRoutingFade.isFading())
            {
                float oldPre, oldPost;
                subRoutingWeights (subRoutingFade.getPrevious(), oldPre, oldPost);
                const auto w = subRoutingFade.next();
                preWeight = oldPre * w.previous + preWeight * w.current;
                postWeight = oldPost * w.previous + postWeight * w.current;
            }

            float (&chainInput)[2] = chainInputs[step];
            float (&postShare)[2] = postShares[step];
            for (int ch = 0; ch < channels; ++ch)
            {
                const float o1 = osc[ch] * g1;
                const float o2 = osc[2 + ch] * g2;
                float x = preNoise[ch] + (ring ? o1 * o2 : o1 + o2);
                x = oversampledDcBlocker[ch].process (x);
                chainInput[ch] = x + preWeight * sub[ch];
                postShare[ch] = postWeight * sub[ch];
            }
        }

        if (channels == 2 && ! drivePositionFade.isFading())
        {
            float y[2][2];
            runChainTwoSteps (chainInputs, drivePositionFade.getCurrent(), driveMix, filterMix, driveOutGain, y);
            for (int step = 0; step < 2; ++step)
            {
                float* const frame = frames + 4 * j + 2 * step;
                frame[0] = y[step][0] + postShares[step][0];
                frame[1] = y[step][1] + postShares[step][1];
            }
        }
        else if (channels == 2)
        {
            // A drive-position fade: the live pair runs the order being left, the spare pair the
            // new one. A fade of odd length (441 steps at 44.1 kHz) ends on a base sample's first
            // step; both channels then take the second through the live pair alone.
            for (int step = 0; step < 2; ++step)
            {
                float y[2];
                if (drivePositionFade.isFading())
                {
                    const int oldOrder = drivePositionFade.getPrevious();
                    const int newOrder = drivePositionFade.getCurrent();
                    const auto w = drivePositionFade.next();
                    float yOld[2], yNew[2];
                    runChainPair (chainInputs[step], oldOrder, false, driveMix, filterMix, driveOutGain, yOld);
                    runChainPair (chainInputs[step], newOrder, true, driveMix, filterMix, driveOutGain, yNew);
                    for (int ch = 0; ch < 2; ++ch)
                        y[ch] = yOld[ch] * w.previous + yNew[ch] * w.current;

                    if (! drivePositionFade.isFading())
                        finishDrivePositionFade();
                }
                else
                {
                    runChainPair (chainInputs[step], drivePositionFade.getCurrent(), false, driveMix, filterMix, driveOutGain, y);
                }

                float* const frame = frames + 4 * j + 2 * step;
                frame[0] = y[0] + postShares[step][0];
                frame[1] = y[1] + postShares[step][1];
            }
        }
        else
        {
            // One channel, the right a copy of the left.
            for (int step = 0; step < 2; ++step)
            {
                const float u = chainInputs[step][0];
                float y;

                if (drivePositionFade.isFading())
                {
                    const int oldOrder = drivePositionFade.getPrevious();
                    const int newOrder = drivePositionFade.getCurrent();
                    const auto w = drivePositionFade.next();
                    y = runChain (0, u, oldOrder, false, driveMix, filterMix, driveOutGain) * w.previous
                        + runChain (0, u, newOrder, true, driveMix, filterMix, driveOutGain) * w.current;

                    if (! drivePositionFade.isFading())
                        finishDrivePositionFade();
                }
                else
                {
                    y = runChain (0, u, drivePositionFade.getCurrent(), false, driveMix, filterMix, driveOutGain);
                }

                float* const frame = frames + 4 * j + 2 * step;
                frame[0] = frame[1] = y + postShares[step][0];
            }
        }

        // The voice ends at the sample its release finishes, wherever the host's blocks fall.
        if (! ampEnvelope.isActive())
        {
            rendered = j + 1;
            break;
        }
    }

    // The slots' outputs of the last sample rendered, for the display.
    if (rendered > 0)
        for (int s = 0; s < numModSlots; ++s)
            modSlotValues[(size_t) s].store (mod.slotOutputs[s], std::memory_order_relaxed);

    return rendered;
}

void SynthEngine::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int n) noexcept
{
    // 1.-3. Targets, matrix slots, envelope settings.
    updateSmootherTargets();
    readMatrixSlots();
    applyEnvelopeParameters();

    // 4. A held note follows the octave (through the glide).
    if (const int note = currentNote.load (std::memory_order_relaxed); note >= 0)
    {
        targetNote = (float) std::clamp (note + octaveShift(), 0, 127);
        noteKey = targetNote / 127.0f;
        updateGlideCoefficient();
    }

    // 5. Discrete settings.
    {
        applySourceSettings();

        const int driveMode = (int) readParameter (refs.driveMode);
        for (auto* shaper : { &liveDrive[0], &liveDrive[1], &spareDrive[0], &spareDrive[1] })
            shaper->setMode (driveMode);

        const int filterModel = (int) readParameter (refs.filterModel);
        for (auto* filter : { &liveFilter[0], &liveFilter[1], &spareFilter[0], &spareFilter[1] })
            filter->setModel (filterModel);

        // Reversed mid-fade, the pair running the order being left becomes the fading-out one
        // and the fade runs back from where it stands, so nothing jumps.
        if (drivePositionFade.change ((int) readParameter (refs.drivePosition)))
            swapSparePair();

        subRoutingFade.change ((int) readParameter (refs.subRouting));
    }

    // 6. LFO tempo and settings.
    {
        const float tempo = bpm.load (std::memory_order_relaxed);
        lfo.setTempo (tempo > 0.0f ? tempo : 120.0f);
        updateLfoSettings (smoothers[smLfo1Rate].getCurrentValue(), smoothers[smLfo1Rate].getCurrentValue(),
                           smoothers[smLfo1Phase].getCurrentValue());
    }

    // 7. Chunk constants.
    mixMode = (int) readParameter (refs.mode);
    detuneMode = (int) readParameter (refs.detuneMode);
    stereoMode = (int) readParameter (refs.stereoMode);
    autoMakeup = readParameter (refs.driveAutoMakeup) > 0.5f;

    // 8. The oversampled work buffer. The voice makes its signal at the oversampled rate, so
    //    nothing is up-sampled into it: up-sampling silence gives silence. Every frame the
    //    loop renders is written; frames after the voice's end are not read.
    float* const frames = oversampledFrames.data();

    // When nothing can make the two channels differ for the whole chunk, the right channel
    // is a copy of the left and only the left is computed.
    const bool linked = updateChannelLink();
    const int channels = linked ? 1 : 2;

    ChunkContext context;
    context.frames = frames;
    context.linked = linked;
    context.channels = channels;
    context.anyPhaseFilter = liveFilter[0].runsModel (VoiceFilter::phase) || spareFilter[0].runsModel (VoiceFilter::phase)
                             || liveFilter[1].runsModel (VoiceFilter::phase) || spareFilter[1].runsModel (VoiceFilter::phase);

    // The drive shapers and filters whose settings matter in this chunk: the spare pair runs
    // only during a drive-position fade, which starts only between chunks, and a right
    // channel that is not computed takes the left's state and settings when it next runs.
    for (int ch = 0; ch < channels; ++ch)
    {
        context.runningShapers[context.numRunning] = &liveDrive[ch];
        context.runningFilters[context.numRunning++] = &liveFilter[ch];
        if (drivePositionFade.isFading())
        {
            context.runningShapers[context.numRunning] = &spareDrive[ch];
            context.runningFilters[context.numRunning++] = &spareFilter[ch];
        }
    }

    // Smoothers at rest stay at rest for the chunk (targets change only between chunks): then
    // every one of them gives its target, and the loop runs without stepping them.
    bool atRest = true;
    for (int index = 0; index < smFilterAttack; ++index)
        atRest = atRest && ! smoothers[index].isSmoothing();

    // A noise level at rest at 0 keeps both shares silent whatever the matrix does: the loop
    // then takes no noise, and the sources move on by what it would have taken afterwards.
    context.noiseSilent = ! smoothers[smNoiseLevel].isSmoothing() && smoothers[smNoiseLevel].getTargetValue() == 0.0f;

    const int rendered = atRest ? renderSamples<true> (context, n) : renderSamples<false> (context, n);

    if (context.noiseSilent)
        noise.discard (3 * rendered);

    // Back to the base rate. When the voice ended inside the chunk, the signal state is
    // cleared below, so what would follow its end need not be filtered.
    downsampler.process (frames, scratchBuffer.getWritePointer (0), scratchBuffer.getWritePointer (1), rendered);

    // Output stage: gain, fade-in after a note from silence, DC blocker, write-out.
    const float* left = scratchBuffer.getReadPointer (0);
    const float* right = scratchBuffer.getReadPointer (1);
    const int hostChannels = buffer.getNumChannels();

    for (int i = 0; i < rendered; ++i)
    {
        float gain = blockGain[(size_t) i];

        if (fadeInRemaining > 0)
        {
            const float u = 1.0f - (float) fadeInRemaining / (float) fadeInLength;
            gain *= (3.0f - 2.0f * u) * u * u;
            --fadeInRemaining;
        }

        const float l = outputDcBlocker[0].process ((left[i] + postNoise[0][(size_t) i]) * gain);
        const float r = outputDcBlocker[1].process ((right[i] + postNoise[1][(size_t) i]) * gain);

        if (hostChannels >= 2)
        {
            buffer.addSample (0, startSample + i, l);
            buffer.addSample (1, startSample + i, r);
        }
        else if (hostChannels == 1)
        {
            buffer.addSample (0, startSample + i, (l + r) * 0.7071068f);
        }
    }

    for (int index = smFilterAttack; index <= smFilterRelease; ++index)
        smoothers[index].skip (rendered);

    if (rendered < n || ! ampEnvelope.isActive())
        clearSignalState();
}

void SynthEngine::clearSignalState() noexcept
{
    // Once the voice has finished, what is left in the filters and blockers is inaudible;
    // clearing it makes the next note start the same whatever happened before.
    if (drivePositionFade.isFading())
        finishDrivePositionFade();
    subRoutingFade.stop();

    for (int ch = 0; ch < 2; ++ch)
    {
        liveDrive[ch].clear();
        spareDrive[ch].clear();
        liveFilter[ch].clear();
        spareFilter[ch].clear();
        oversampledDcBlocker[ch].reset();
        outputDcBlocker[ch].reset();
    }

    downsampler.reset();
}
