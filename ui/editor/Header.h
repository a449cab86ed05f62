#pragma once

#include "ui/editor/MasterSlider.h"
#include "ui/editor/SettingsButton.h"
#include "ui/editor/StepChip.h"
#include "ui/editor/TransportBpmDisplay.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ParameterAttachment.h"
#include "ui/widgets/PostedRefresh.h"
#include "ui/widgets/PresetNavStrip.h"
#include "ui/widgets/SliderAttachment.h"
#include "ui/widgets/TabButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QuarvexAudioProcessor;

namespace quarvex::ui
{
// The bar along the top of the editor, 1100 x 48 at the design size. From left to right: the
// product mark, the preset strip (position, name, arrows, BROWSE), the VOICE group (octave
// step chips with the octave read-out, the GLIDE knob, the LEGATO tab), the tempo read-out,
// the settings gear and the MASTER group (output slider and level text). Its controls are
// bound to the processor's parameters and follow them when the host or a preset changes
// them; the strip's arrows and BROWSE button and the gear are handed to the editor through
// the four callbacks. It paints no background of its own. Message thread only.
class Header : public juce::Component
{
public:
    using SettingsButton = quarvex::ui::SettingsButton;
    using StepChip = quarvex::ui::StepChip;
    using MasterSlider = quarvex::ui::MasterSlider;
    using TransportBpmDisplay = quarvex::ui::TransportBpmDisplay;

    explicit Header (QuarvexAudioProcessor& processor);
    ~Header() override;

    // Each is called only when set.
    std::function<void()> onPrev;     // the strip's previous arrow
    std::function<void()> onNext;     // the strip's next arrow
    std::function<void()> onBrowse;   // the strip's BROWSE button
    std::function<void()> onSettings; // the gear

    // The tempo read-out: lit while the LFO follows the tempo, showing the tempo the engine
    // used for its last block when that came from the host, else "lfoSyncBpm". It reads
    // what the audio thread published and never asks the play head itself. Repaints the
    // read-out on every call; the editor calls it on every tick of its timer.
    void refreshSyncDisplay();

    // The octave read-out from "octave".
    void refreshOctaveLabel();

    // Moves "octave" by delta choice steps, clamped to its range, as one change gesture;
    // nothing when it would not move.
    void stepOctave (int delta);

    // What the strip shows: the name line (the editor appends its unsaved-changes mark) and
    // the position line. Each repaints the strip.
    void setPresetName (const juce::String& name);
    void setPresetPosition (int index, int count);

    // The x positions of the three divider lines.
    const std::vector<int>& getDividerXs() const noexcept { return dividerXs; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Refreshes a part of the header at the display clock's next tick when any of its
    // parameters changes, from whatever thread the change arrives on (that thread only sets a
    // flag); registered only with the parameters that exist.
    class RefreshListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        RefreshListener (juce::AudioProcessorValueTreeState& tree, std::initializer_list<const char*> parameterIds,
                         std::function<void()> refresh);
        ~RefreshListener() override;

        void parameterChanged (const juce::String&, float) override { refresh.post(); }

    private:
        juce::AudioProcessorValueTreeState& tree;
        juce::StringArray ids;
        widgets::PostedRefresh refresh;

        JUCE_DECLARE_NON_COPYABLE (RefreshListener)
    };

public:
    // Listens to "octave" and refreshes the octave read-out.
    class OctaveListener final : public RefreshListener
    {
    public:
        OctaveListener (Header& header, juce::AudioProcessorValueTreeState& tree);
    };

    // Listens to "lfo1Sync" and "lfoSyncBpm" and refreshes the tempo read-out.
    class SyncListener final : public RefreshListener
    {
    public:
        SyncListener (Header& header, juce::AudioProcessorValueTreeState& tree);
    };

private:
    QuarvexAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

public:
    // The children, for the editor (the strip's rename, save and load callbacks) and for tests.
    widgets::PresetNavStrip presetStrip;
    StepChip octaveDownChip;
    StepChip octaveUpChip { "+1" };
    juce::Label octaveLabel;
    std::unique_ptr<widgets::KnobWidget> glideKnob;
    widgets::TabButton legatoTab { "LEGATO" };
    TransportBpmDisplay tempoDisplay;
    MasterSlider masterSlider;
    juce::Label levelLabel;
    SettingsButton settingsButton;

private:
    std::unique_ptr<widgets::SliderAttachment> glideAttachment;
    std::unique_ptr<widgets::SliderAttachment> outputAttachment;
    std::unique_ptr<widgets::ParameterAttachment> legatoAttachment;
    std::unique_ptr<OctaveListener> octaveListener;
    std::unique_ptr<SyncListener> syncListener;
    std::vector<int> dividerXs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

// "OCT 0", "OCT −1" (U+2212), "OCT +2" for a choice index of "octave" (2 is 0).
juce::String octaveLabelText (int choiceIndex);

// The GLIDE knob's text: "0 ms" below half a millisecond, whole milliseconds below a second
// (a half to even), else seconds with two decimals ("1.00 s"). Independent of the locale.
juce::String formatGlideTime (double seconds);

// The level text: "−∞ dB" (U+2212, U+221E) at −59.5 dB and below, else one decimal with an
// ASCII minus when negative ("-6.0 dB"). Independent of the locale.
juce::String formatMasterDb (double decibels);

// Whether the LFO follows the tempo ("lfo1Sync" not at its first item; false when missing).
bool isLfoSynced (juce::AudioProcessorValueTreeState& parameters);

// The tempo the read-out shows: the host's, as the last processed block passed it to the
// engine, when the host gave one; otherwise "lfoSyncBpm" (120 when missing). Reads only what
// the audio thread published; any thread.
double effectiveSyncBpm (QuarvexAudioProcessor& processor);
} // namespace quarvex::ui
