#include "QuarvexAudioProcessor.h"
#include "core/ParameterDefinitions.h"
#include "core/StateAcceptance.h"

#include <limits>
#include <optional>
#include <utility>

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
      parameters (*this, &undoManager, quarvex::state::parametersTag, createParameterLayout())
{
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        jassert (ranged != nullptr);
        parameterList.push_back (ranged);
    }

    // Read where the engine reads, so learned controllers reach them at once too.
    rawLfoSyncBpm = engineValues.getRawParameterValue ("lfoSyncBpm");
    rawLegato = engineValues.getRawParameterValue ("legato");

    for (auto& mapping : ccToParam)
        mapping.store (-1);

    const auto count = parameterList.size();
    pendingValues = std::make_unique<std::atomic<float>[]> (count);
    pendingFlags = std::make_unique<std::atomic<bool>[]> (count);
    clearPendingValues();

    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            parameters.addParameterListener (parameter->getParameterID(), &dirtyTracker);

    // Last, once everything it reads exists.
    handOffTick = std::make_unique<HandOffTick> (*this);
}

QuarvexAudioProcessor::~QuarvexAudioProcessor()
{
    handOffTick.reset();

    for (auto* parameter : parameterList)
        if (parameter != nullptr)
            parameters.removeParameterListener (parameter->getParameterID(), &dirtyTracker);
}

//==============================================================================
// MIDI learn

int QuarvexAudioProcessor::indexOfParameter (const juce::String& parameterId) const
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (parameterList[i] != nullptr && parameterList[i]->getParameterID() == parameterId)
            return (int) i;

    return -1;
}

void QuarvexAudioProcessor::armMidiLearn (const juce::String& parameterId)
{
    learnArmedParam.store (indexOfParameter (parameterId));
}

void QuarvexAudioProcessor::cancelMidiLearn()
{
    learnArmedParam.store (-1);
}

bool QuarvexAudioProcessor::isMidiLearnArmedFor (const juce::String& parameterId) const
{
    const int index = indexOfParameter (parameterId);
    return index >= 0 && index == learnArmedParam.load();
}

int QuarvexAudioProcessor::getControllerMapping (int controller) const
{
    return juce::isPositiveAndBelow (controller, (int) ccToParam.size()) ? ccToParam[(size_t) controller].load() : -1;
}

void QuarvexAudioProcessor::handleLearnableController (int controller, int value) noexcept
{
    if (! juce::isPositiveAndBelow (controller, (int) ccToParam.size()))
        return;

    const int count = (int) parameterList.size();
    auto& mapping = ccToParam[(size_t) controller];

    // Bind when armed. The exchange only succeeds if nobody re-armed in the meantime, so an
    // arm made at this very moment stays armed for the next controller.
    int armed = learnArmedParam.load (std::memory_order_relaxed);
    if (juce::isPositiveAndBelow (armed, count) && learnArmedParam.compare_exchange_strong (armed, -1))
    {
        mapping.store (armed, std::memory_order_relaxed);
        soundChangedSinceRefusal.store (true);
    }

    const int index = mapping.load (std::memory_order_relaxed);
    if (juce::isPositiveAndBelow (index, count))
        setParameterNormalised (index, (float) value / 127.0f);
}

void QuarvexAudioProcessor::setParameterNormalised (int index, float value) noexcept
{
    auto* parameter = parameterList[(size_t) index];
    if (parameter == nullptr)
        return;

    // Snap to a legal value (whole items for choices, 0 or 1 for switches); the engine hears it
    // from its next render call, and the timer hands it to the parameter with host
    // notification, so the tree, its listeners and the host follow.
    const auto& range = parameter->getNormalisableRange();
    const float raw = range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value)));
    engineValues.setLearnedValue (index, raw);
    pendingValues[(size_t) index].store (range.convertTo0to1 (raw), std::memory_order_relaxed);
    pendingFlags[(size_t) index].store (true, std::memory_order_release);
}

void QuarvexAudioProcessor::clearPendingValues() noexcept
{
    // Only the flags: a value the audio thread writes meanwhile comes with its own flag, and
    // its value must not be cleared behind it.
    for (size_t i = 0; i < parameterList.size(); ++i)
        pendingFlags[i].store (false);
}

void QuarvexAudioProcessor::handOffLearnedValues()
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (pendingFlags[i].exchange (false, std::memory_order_acquire))
            if (auto* parameter = parameterList[i])
                parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, pendingValues[i].load (std::memory_order_relaxed)));
}

//==============================================================================
// Preset identity

void QuarvexAudioProcessor::setPresetInfo (const juce::String& name, const juce::String& source)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = quarvex::state::limitName (name);
        presetSource = quarvex::state::limitSource (source);

        // A factory preset's sound, or a sound from no preset, puts the arrows at that preset or
        // at the ends of the list; a user preset's leaves them where they were.
        if (! presetSource.startsWith ("user:"))
            factoryPosition = quarvex::state::limitName (quarvex::state::factoryPresetOf (presetSource));
    }
    presetDirty.store (false);
    presetIdentityGeneration.fetch_add (1, std::memory_order_release);
}

void QuarvexAudioProcessor::setPresetName (const juce::String& name)
{
    {
        const juce::ScopedLock lock (presetLock);
        presetName = quarvex::state::limitName (name);
    }
    presetIdentityGeneration.fetch_add (1, std::memory_order_release);
    soundChangedSinceRefusal.store (true);
}

juce::String QuarvexAudioProcessor::getPresetName() const
{
    const juce::ScopedLock lock (presetLock);
    return presetName;
}

juce::String QuarvexAudioProcessor::getPresetSource() const
{
    const juce::ScopedLock lock (presetLock);
    return presetSource;
}

void QuarvexAudioProcessor::setFactoryPosition (const juce::String& xmlFileName)
{
    const juce::ScopedLock lock (presetLock);
    factoryPosition = quarvex::state::limitName (xmlFileName);
}

juce::String QuarvexAudioProcessor::getFactoryPosition() const
{
    const juce::ScopedLock lock (presetLock);
    return factoryPosition;
}

void QuarvexAudioProcessor::DirtyTracker::parameterChanged (const juce::String&, float)
{
    if (! owner.loadingState.load())
    {
        owner.presetDirty.store (true);
        owner.soundChangedSinceRefusal.store (true);
    }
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
    engineValues.update();
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    setLatencySamples (engine.getLatencySamples());
    clearHeldNotes();
}

namespace
{
bool isChannelMessage (juce::uint8 statusByte) noexcept
{
    return statusByte >= 0x80 && statusByte < 0xf0;
}
} // namespace

void QuarvexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const auto startTicks = juce::Time::getHighResolutionTicks();
    const int numSamples = buffer.getNumSamples();

    buffer.clear();
    engineValues.update();

    if (resetRequested.exchange (false))
    {
        clearHeldNotes();
        engine.releaseAll();
    }

    float tempo = rawLfoSyncBpm != nullptr ? juce::jlimit (40.0f, 240.0f, readParameter (rawLfoSyncBpm, 120.0f)) : 120.0f;
    bool hostTempo = false;

    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (std::isfinite (*hostBpm) && *hostBpm > 0.0)
                {
                    tempo = (float) *hostBpm;
                    hostTempo = true;
                }

    engine.bpm.store (tempo, std::memory_order_relaxed);
    tempoFromHost.store (hostTempo, std::memory_order_relaxed);

    int rendered = 0;

    for (const auto metadata : midi)
    {
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);

        if (position > rendered)
        {
            engine.render (buffer, rendered, position - rendered);
            rendered = position;
        }

        // Only channel messages (note, controller, pitch bend, pressure) are ever acted on, and
        // they are three bytes at most. Anything longer (a SysEx from a device, a host's data
        // event) is passed over unread: building a juce::MidiMessage of it copies it to the heap.
        if (metadata.numBytes > 0 && isChannelMessage (metadata.data[0]))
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

        handleLearnableController (controller, message.getControllerValue());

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

//==============================================================================
// State and preset documents

namespace
{
namespace part = quarvex::state::part;
const juce::Identifier midiLearnTag (part::midiLearnTag), mapTag (part::mapTag), uiStateTag (part::identityTag);
} // namespace

void QuarvexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A refused host state goes back as it came while the sound it would have replaced stands.
    {
        const juce::ScopedLock lock (refusedStateLock);

        if (! refusedState.isEmpty() && ! soundChangedSinceRefusal.load())
        {
            destData = refusedState;
            return;
        }

        refusedState.reset();
    }

    auto state = parameters.copyState();

    juce::ValueTree midiLearn (midiLearnTag);
    for (int cc = 0; cc < (int) ccToParam.size(); ++cc)
    {
        const int index = ccToParam[(size_t) cc].load();
        if (juce::isPositiveAndBelow (index, (int) parameterList.size()) && parameterList[(size_t) index] != nullptr)
            midiLearn.appendChild (juce::ValueTree (mapTag, { { part::controllerAttribute, cc },
                                                              { part::parameterAttribute, parameterList[(size_t) index]->getParameterID() } }),
                                   nullptr);
    }
    if (midiLearn.getNumChildren() > 0)
        state.appendChild (midiLearn, nullptr);

    juce::String name, source, position;
    {
        const juce::ScopedLock lock (presetLock);
        name = presetName;
        source = presetSource;
        position = factoryPosition;
    }

    // The name holds only characters XML can hold; a source (a file's path) may not.
    juce::ValueTree uiState (uiStateTag);
    if (name.isNotEmpty())
        uiState.setProperty (part::presetNameAttribute, name, nullptr);
    if (source.isNotEmpty())
        uiState.setProperty (part::presetSourceAttribute, quarvex::state::xmlCharactersOf (source), nullptr);
    uiState.setProperty (part::presetDirtyAttribute, presetDirty.load(), nullptr);
    uiState.setProperty (part::activeViewAttribute, activeView, nullptr);
    if (position.isNotEmpty())
        uiState.setProperty (part::factoryPositionAttribute, position, nullptr);
    state.appendChild (uiState, nullptr);

    destData.reset();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    // A loaded sound, its learned controllers and a bounded identity always fit; what would not
    // read back is never handed on.
    quarvex::state::Sound check;
    if (const auto readBack = quarvex::state::acceptState (destData.getData(), destData.getSize(), check); readBack.failed())
    {
        juce::Logger::writeToLog ("Quarvex: the state could not be written in a form it can be read back from: " + readBack.getErrorMessage());
        destData.reset();
    }
}

void QuarvexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    quarvex::state::Sound sound;
    if (const auto accepted = quarvex::state::acceptState (data, (size_t) std::max (0, sizeInBytes), sound); accepted.failed())
    {
        juce::Logger::writeToLog ("Quarvex: state not loaded: " + accepted.getErrorMessage());
        lastStateTaken.store (false);

        // Kept, so that the host's next save of its session hands the user's sound back.
        const juce::ScopedLock lock (refusedStateLock);
        refusedState.replaceAll (data, (size_t) std::max (0, sizeInBytes));
        soundChangedSinceRefusal.store (false);
        refusedStateMessage = "Quarvex could not restore the sound the host gave it: " + accepted.getErrorMessage()
                            + ".\n\nIt keeps the sound it had. The host's copy is kept as it came and saved with the session "
                              "until the sound is changed here.";
        return;
    }

    auto tree = juce::ValueTree::fromXml (*sound.parameters);
    if (! tree.isValid())
    {
        lastStateTaken.store (false);
        return;
    }

    lastStateTaken.store (true);
    forgetRefusedState();
    sanitiseStateValues (tree);
    replaceParameterState (tree);

    for (auto& mapping : ccToParam)
        mapping.store (-1);

    for (const auto& [cc, id] : sound.controllers)
        if (const int index = indexOfParameter (id); index >= 0)
            ccToParam[(size_t) cc].store (index);

    {
        const juce::ScopedLock lock (presetLock);
        presetName = sound.presetName;
        presetSource = sound.presetSource;
        if (sound.factoryPosition.has_value())
            factoryPosition = *sound.factoryPosition;
    }
    presetDirty.store (sound.presetDirty);
    presetIdentityGeneration.fetch_add (1, std::memory_order_release);
    activeView = sound.activeView;

    resetRequested.store (true);
}

std::unique_ptr<juce::XmlElement> QuarvexAudioProcessor::getStateXml()
{
    return parameters.copyState().createXml();
}

bool QuarvexAudioProcessor::applyStateXml (const juce::XmlElement& xml)
{
    // The learned controllers and the identity a document may carry are not a preset's.
    quarvex::state::Sound sound;
    if (quarvex::state::acceptDocument (xml, sound).failed())
        return false;

    auto tree = juce::ValueTree::fromXml (*sound.parameters);
    if (! tree.isValid())
        return false;

    forgetRefusedState();
    sanitiseStateValues (tree);
    replaceParameterState (tree);
    presetDirty.store (false);
    return true;
}

void QuarvexAudioProcessor::forgetRefusedState()
{
    const juce::ScopedLock lock (refusedStateLock);
    refusedState.reset();
}

juce::String QuarvexAudioProcessor::takeRefusedStateMessage()
{
    const juce::ScopedLock lock (refusedStateLock);
    return std::exchange (refusedStateMessage, {});
}

void QuarvexAudioProcessor::replaceParameterState (const juce::ValueTree& newState)
{
    // The tree clears its undo history as it replaces the state, holding its own lock: the
    // lock under which its timer adds to that history on the message thread. A host may load a
    // state on any thread, so the history is not cleared again here, without that lock, where
    // it would be freed while the timer adds to it.
    loadingState.store (true);
    parameters.replaceState (newState);
    loadingState.store (false);

    // Learned values still waiting for the timer belong to the sound being replaced.
    clearPendingValues();
    engineValues.forgetLearnedValues();
}

void QuarvexAudioProcessor::sanitiseStateValues (juce::ValueTree& tree) const
{
    for (auto child : tree)
    {
        if (! child.hasProperty ("id") || ! child.hasProperty ("value"))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty ("id").toString());

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto number = quarvex::state::readNumber (child.getProperty ("value").toString());

        // Whole items for choices and switches, as the stored presets write them.
        const auto write = [&child, &range] (float value)
        {
            if (range.interval > 0.0f)
                child.setProperty ("value", juce::roundToInt (value), nullptr);
            else
                child.setProperty ("value", (double) value, nullptr);
        };

        // Not a number, or not a finite one: the default.
        if (! number.has_value())
        {
            write (parameter->convertFrom0to1 (parameter->getDefaultValue()));
            continue;
        }

        // A value the parameter can take stays as it was written, to the byte; anything else
        // becomes the value the parameter plays: clamped into the range, whole items for
        // choices, 0 or 1 for switches. (Compared as the float the parameter holds.)
        constexpr auto largest = std::numeric_limits<float>::max();
        const bool representable = std::abs (*number) <= (double) largest;
        const auto value = representable ? (float) *number : (*number < 0.0 ? -largest : largest);
        const auto legal = range.snapToLegalValue (value);

        if (representable && legal == value)
            continue;

        write (legal);
    }
}

juce::AudioProcessorEditor* QuarvexAudioProcessor::createEditor()
{
    return createQuarvexEditor (*this);
}

bool quarvexTookLastState (juce::AudioProcessor& processor)
{
    auto* quarvexProcessor = dynamic_cast<QuarvexAudioProcessor*> (&processor);
    return quarvexProcessor != nullptr && quarvexProcessor->tookLastState();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuarvexAudioProcessor();
}
