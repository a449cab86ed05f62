// The editor's header at the design size: on a fresh processor, with a long edited preset
// name, following the host's tempo with the LFO synced and free, at the range ends, and with
// the pointer over its controls.

#include "Gallery.h"

#include "core/PresetCatalogue.h"
#include "core/QuarvexAudioProcessor.h"
#include "ui/editor/Header.h"

#include <optional>

namespace
{
using quarvex::ui::Header;

// A play head that reports a fixed tempo.
struct HostTempo final : juce::AudioPlayHead
{
    explicit HostTempo (double tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    const double bpm;
};

struct Settings
{
    std::vector<std::pair<const char*, float>> values; // parameter id, value in its units
    std::optional<double> hostBpm;                     // one block runs with this tempo
    int presetIndex = 1;
    juce::String presetName;                           // empty: the first factory preset's
};

// A header on its own processor, set up as the editor would show it.
struct HeaderHost final : juce::Component
{
    explicit HeaderHost (const Settings& settings)
    {
        for (const auto& [id, value] : settings.values)
            if (auto* p = processor.parameters.getParameter (id))
                p->setValueNotifyingHost (p->convertTo0to1 (value));

        if (settings.hostBpm.has_value())
        {
            HostTempo playHead (*settings.hostBpm);
            processor.setPlayHead (&playHead);
            processor.prepareToPlay (48000.0, 64);
            juce::AudioBuffer<float> block (2, 64);
            juce::MidiBuffer midi;
            processor.processBlock (block, midi);
            processor.setPlayHead (nullptr);
        }

        header = std::make_unique<Header> (processor);
        addAndMakeVisible (*header);
        setSize (1100, 48);

        const auto catalogue = quarvex::presets::Catalogue::load();
        const auto entries = catalogue.allEntries();
        auto name = settings.presetName;

        if (name.isEmpty() && ! entries.empty())
            name = entries.front()->displayName;

        header->setPresetPosition (settings.presetIndex, juce::jmax (1, (int) entries.size()));
        header->setPresetName (name);

        // What the parameter listeners posted has run by the time the editor shows it.
        header->refreshOctaveLabel();
        header->refreshSyncDisplay();
    }

    ~HeaderHost() override { header.reset(); }

    void resized() override { header->setBounds (getLocalBounds()); }

    QuarvexAudioProcessor processor;
    std::unique_ptr<Header> header;
};

gallery::Item headerItem (const Settings& settings, std::function<void (Header&)> prepare = {})
{
    return gallery::component<HeaderHost> (std::make_shared<HeaderHost> (settings), [prepare] (HeaderHost& host)
    {
        if (prepare)
            prepare (*host.header);
    });
}

// The pointer over a component, as JUCE tells it.
void hover (juce::Component& c)
{
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), c.getLocalBounds().getCentre().toFloat(), {},
                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                              juce::MouseInputSource::defaultTiltY, &c, &c, juce::Time::getCurrentTime(),
                              c.getLocalBounds().getCentre().toFloat(), juce::Time::getCurrentTime(), 0, false);
    c.mouseEnter (e);
}

const bool headers = gallery::addSheet ("header", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1140;

    auto& states = sheet.section ("Header, 1100 x 48");
    states.add ("fresh processor: preset 01, defaults, LFO free (tempo unlit)", headerItem ({}));
    states.add ("long preset name, edited (dirty mark); OCT +1, glide 250 ms, LEGATO on, typed tempo 97.5, LFO synced",
                headerItem ({ { { "octave", 3.0f }, { "glideTime", 0.25f }, { "legato", 1.0f }, { "outputGain", -12.0f },
                                { "lfo1Sync", 1.0f }, { "lfoSyncBpm", 97.5f } },
                              std::nullopt, 37, "Subterranean Reese Growl With A Very Long Tail And More *" }));
    states.add ("synced to the host tempo, 128 BPM", headerItem ({ { { "lfo1Sync", 1.0f } }, 128.0, 12, "Acid Pulse *" }));
    states.add ("LFO free, host tempo 300 BPM (the tempo the engine runs at)", headerItem ({ { { "lfo1Sync", 0.0f } }, 300.0, 12, "Acid Pulse" }));
    states.add ("range ends: OCT -2, glide 2 s, output -60 dB (silent), host tempo 20 BPM, synced",
                headerItem ({ { { "octave", 0.0f }, { "glideTime", 2.0f }, { "outputGain", -60.0f }, { "lfo1Sync", 1.0f } }, 20.0, 64, "Last One" }));
    states.add ("range ends: OCT +2, output +6 dB, last position",
                headerItem ({ { { "octave", 4.0f }, { "outputGain", 6.0f } }, std::nullopt, 64, "Last One" }));

    auto& pointer = sheet.section ("Under the pointer");
    pointer.add ("GLIDE knob and next arrow hovered, gear and up chip pressed", headerItem ({}, [] (Header& h)
    {
        hover (*h.glideKnob);
        h.presetStrip.nextButton.setState (juce::Button::buttonOver);
        h.settingsButton.setState (juce::Button::buttonDown);
        h.octaveUpChip.setState (juce::Button::buttonDown);
    }));
    pointer.add ("tempo being typed", headerItem ({ { { "lfo1Sync", 1.0f } }, std::nullopt, 1, {} }, [] (Header& h) { h.tempoDisplay.beginEdit(); }));
    return sheet;
});
} // namespace
