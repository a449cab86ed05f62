#include "QuarvexAudioProcessor.h"
#include "core/ParameterDefinitions.h"

namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterDefinition& d)
{
    const juce::ParameterID id { d.id, 1 };

    switch (d.kind)
    {
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, d.name, *d.choices, (int) d.defaultValue);
        case ParameterKind::boolean:
            return std::make_unique<juce::AudioParameterBool> (id, d.name, d.defaultValue > 0.5f);
        case ParameterKind::floating:
            break;
    }

    return std::make_unique<juce::AudioParameterFloat> (id, d.name, d.range, d.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout QuarvexAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& definition : parameterDefinitions())
        layout.add (makeParameter (definition));

    return layout;
}

QuarvexAudioProcessor::QuarvexAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "PARAMS", createParameterLayout())
{
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        parameterList.push_back (ranged);
        rawParameterValues.push_back (ranged != nullptr ? parameters.getRawParameterValue (ranged->getParameterID()) : nullptr);
    }

    rawLfoSyncBpm = parameters.getRawParameterValue ("lfoSyncBpm");
    rawLegato = parameters.getRawParameterValue ("legato");

    startTimer (33);
}

QuarvexAudioProcessor::~QuarvexAudioProcessor()
{
    stopTimer();
}

void QuarvexAudioProcessor::timerCallback()
{
}

const juce::String QuarvexAudioProcessor::getProgramName (int)
{
    // Hosts and the VST3 validator expect the one program to have a name.
    return "Default";
}

bool QuarvexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

void QuarvexAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    setLatencySamples (engine.getLatencySamples());
    clearHeldNotes();
}

void QuarvexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const int numSamples = buffer.getNumSamples();

    buffer.clear();

    if (resetRequested.exchange (false))
    {
        clearHeldNotes();
        engine.releaseAll();
    }

    float tempo = rawLfoSyncBpm != nullptr ? juce::jlimit (40.0f, 240.0f, readParameter (rawLfoSyncBpm, 120.0f)) : 120.0f;

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (std::isfinite (*hostBpm) && *hostBpm > 0.0)
                    tempo = (float) *hostBpm;

    engine.bpm.store (tempo, std::memory_order_relaxed);

    int rendered = 0;

    for (const auto metadata : midi)
    {
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);

        if (position > rendered)
        {
            engine.render (buffer, rendered, position - rendered);
            rendered = position;
        }

        handleMidiMessage (metadata.getMessage());
    }

    if (rendered < numSamples)
        engine.render (buffer, rendered, numSamples - rendered);

    const auto sampleRate = getSampleRate();

    if (sampleRate > 0.0 && numSamples > 0)
    {
        const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);
        const auto blockSeconds = numSamples / sampleRate;
        const auto load = (float) (elapsed / blockSeconds * 100.0);
        const auto alpha = (float) juce::jlimit (0.005, 0.5, blockSeconds);
        const auto previous = cpuLoadPercent.load (std::memory_order_relaxed);
        cpuLoadPercent.store (previous + (load - previous) * alpha, std::memory_order_relaxed);
    }
}

void QuarvexAudioProcessor::handleMidiMessage (const juce::MidiMessage& message) noexcept
{
    if (message.isNoteOn())
    {
        if (message.getNoteNumber() <= 127)
            noteOnInternal (message.getNoteNumber(), message.getVelocity() / 127.0f);
    }
    else if (message.isNoteOff())
    {
        if (message.getNoteNumber() <= 127)
            noteOffInternal (message.getNoteNumber());
    }
    else if (message.isController())
    {
        const int controller = message.getControllerNumber();

        if (controller == 120 || controller == 123)
        {
            clearHeldNotes();
            engine.releaseAll();
            return;
        }

        if (controller == 1)
            engine.modWheel.store (juce::jlimit (0.0f, 1.0f, message.getControllerValue() / 127.0f));
    }
    else if (message.isPitchWheel())
    {
        const int value = juce::jlimit (0, 16383, message.getPitchWheelValue());
        engine.pitchBendSemitones.store ((float) (value - 8192) / 8192.0f * 2.0f, std::memory_order_relaxed);
    }
    else if (message.isChannelPressure())
    {
        engine.aftertouch.store (juce::jlimit (0.0f, 1.0f, message.getChannelPressureValue() / 127.0f));
    }
}

void QuarvexAudioProcessor::removeHeldNote (int note) noexcept
{
    int kept = 0;

    for (int i = 0; i < heldNoteCount; ++i)
        if (heldNotes[i].note != note)
            heldNotes[kept++] = heldNotes[i];

    heldNoteCount = kept;
}

void QuarvexAudioProcessor::clearHeldNotes() noexcept
{
    heldNoteCount = 0;
}

bool QuarvexAudioProcessor::isLegato() const noexcept
{
    return readParameter (rawLegato) > 0.5f;
}

void QuarvexAudioProcessor::noteOnInternal (int note, float velocity) noexcept
{
    const bool held = heldNoteCount > 0;
    removeHeldNote (note);

    if (heldNoteCount >= (int) std::size (heldNotes))
        return;

    heldNotes[heldNoteCount++] = { note, velocity };
    engine.noteOn (note, velocity, isLegato() && held);
}

void QuarvexAudioProcessor::noteOffInternal (int note) noexcept
{
    removeHeldNote (note);

    if (heldNoteCount == 0)
    {
        engine.releaseAll();
        return;
    }

    const auto& newest = heldNotes[heldNoteCount - 1];

    if (engine.getCurrentNote() != newest.note)
        engine.noteOn (newest.note, newest.velocity, true);
}

void QuarvexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QuarvexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameters.state.getType()))
        {
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
            resetRequested.store (true);
        }
}

juce::AudioProcessorEditor* QuarvexAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuarvexAudioProcessor();
}
