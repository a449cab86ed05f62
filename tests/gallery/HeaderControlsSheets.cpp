// The header's small controls: the gear, the octave step chips, the output slider and the
// tempo read-out, alone in their states and together as the header places them.

#include "Gallery.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/editor/MasterSlider.h"
#include "ui/editor/SettingsButton.h"
#include "ui/editor/StepChip.h"
#include "ui/editor/TransportBpmDisplay.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/TabButton.h"

namespace
{
using namespace quarvex::ui;

const juce::String minusOne = juce::String::fromUTF8 ("\xe2\x88\x92" "1");

// The output slider bound to "outputGain" as the header binds it.
struct SliderHost final : juce::Component
{
    // The parameter is set before the attachment is created, so the attachment's first sync places
    // the slider at `db`. `convertTo0to1` maps dB to the normalised range.
    explicit SliderHost (float db)
    {
        auto& gain = *processor.parameters.getParameter ("outputGain");
        gain.setValueNotifyingHost (gain.convertTo0to1 (db));
        attachment = std::make_unique<juce::SliderParameterAttachment> (gain, slider, processor.parameters.undoManager);
        addAndMakeVisible (slider);
        setSize (132, 24);
    }

    // Drops the attachment first, so it stops listening before the slider and processor are
    // destroyed.
    ~SliderHost() override { attachment.reset(); }

    void resized() override { slider.setBounds (getLocalBounds()); }

    // Declaration order is also construction order: the processor and slider must exist before the
    // constructor attaches them.
    QuarvexAudioProcessor processor;
    MasterSlider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};

// The tempo read-out on its parameter tree, at the header's 92 x 36.
struct TempoHost final : juce::Component
{
    // `beginEdit` is called last, after the display is editable, visible and sized.
    TempoHost (double bpm, bool synced, bool editing = false)
    {
        display.setEditable (true);
        display.setBpm (bpm);
        display.setSynced (synced);
        addAndMakeVisible (display);
        setSize (92, 36);

        if (editing)
            display.beginEdit();
    }

    void resized() override { display.setBounds (getLocalBounds()); }

    // The processor must be declared before `display`, because `display`'s initialiser reads
    // `processor.parameters`.
    QuarvexAudioProcessor processor;
    TransportBpmDisplay display { processor.parameters };
};

// The header's right half (from x 480 of the 1100-wide bar) with these controls in their
// places, over the editor's background; the octave label and the level text as the header
// shows them.
struct HeaderRow final : juce::Component
{
    // Bounds are in header coordinates shifted left by 480. For example, the octave label at
    // header x 488 lands at x 8 here.
    HeaderRow()
    {
        octave.setText ("OCT 0", juce::dontSendNotification);
        octave.setJustificationType (juce::Justification::centred);
        octave.setColour (juce::Label::textColourId, palette::textSecondary);
        octave.setFont (makeFont (FontRole::Label));
        level.setText ("-6.0 dB", juce::dontSendNotification);
        level.setJustificationType (juce::Justification::centredRight);
        level.setColour (juce::Label::textColourId, palette::textPrimary);
        level.setFont (makeFont (FontRole::Value));
        tempo.display.setBpm (128.0);

        // A list of `Component*` lets members of different types be added in one loop.
        for (auto* c : std::initializer_list<juce::Component*> { &octave, &down, &up, &legato, &tempo, &gear, &master, &level })
            addAndMakeVisible (c);

        octave.setBounds (488 - 480, 14, 64, 28);
        down.setBounds (556 - 480, 14, 28, 28);
        up.setBounds (588 - 480, 14, 28, 28);
        legato.setBounds (684 - 480, 14, 58, 28);
        tempo.setBounds (750 - 480, 8, 92, 36);
        gear.setBounds (850 - 480, 10, 28, 28);
        master.setBounds (886 - 480, 24, 132, 24);
        level.setBounds (1026 - 480, 20, 58, 28);
        // 620 = 1100 - 480: the rest of the header's width.
        setSize (620, 48);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (palette::background);
        g.setColour (palette::line);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);

        // Separators at header x 484, 746 and 846 are 18 pixels tall and vertically centred: (48 -
        // 18) / 2 = 15.
        for (int x : { 484, 746, 846 })
            g.fillRect (x - 480, (getHeight() - 18) / 2, 1, 18);

        g.setFont (makeFont (FontRole::MicroLabel));
        g.setColour (palette::textMuted);
        g.drawText ("VOICE", 8, 2, 254, 12, juce::Justification::centredLeft, true);
        g.drawText ("MASTER", 406, 20, 198, 12, juce::Justification::centredLeft, true);
    }

    juce::Label octave, level;
    StepChip down { minusOne }, up { "+1" };
    widgets::TabButton legato { "LEGATO" };
    TempoHost tempo { 128.0, true };
    SettingsButton gear;
    // Like `tempo`, `master` holds its own processor, so this row owns two separate parameter
    // trees.
    SliderHost master { -6.0f };
};

// The button is built from the forwarded arguments. Its state and enabled flag are applied in
// `prepare`, after the look-and-feel is installed. `ComponentType` is given explicitly so the
// lambda can convert to the `std::function` parameter.
template <typename ButtonType, typename... Args>
gallery::Item buttonItem (juce::Button::ButtonState state, bool enabled, Args&&... args)
{
    return gallery::component<ButtonType> (std::make_shared<ButtonType> (std::forward<Args> (args)...), [state, enabled] (ButtonType& b)
    {
        b.setState (state);
        b.setEnabled (enabled);
    });
}

const bool headerControls = gallery::addSheet ("header-controls", []
{
    gallery::Sheet sheet;

    auto& gear = sheet.section ("Settings gear");
    gear.add ("normal", buttonItem<SettingsButton> (juce::Button::buttonNormal, true));
    gear.add ("hover", buttonItem<SettingsButton> (juce::Button::buttonOver, true));
    gear.add ("pressed", buttonItem<SettingsButton> (juce::Button::buttonDown, true));
    // Disabled uses the normal state with `enabled` false, so only the enabled flag differs from
    // "normal".
    gear.add ("disabled", buttonItem<SettingsButton> (juce::Button::buttonNormal, false));

    auto& chips = sheet.section ("Octave step chips");
    chips.add ("-1", buttonItem<StepChip> (juce::Button::buttonNormal, true, minusOne));
    chips.add ("+1", buttonItem<StepChip> (juce::Button::buttonNormal, true, juce::String ("+1")));
    chips.add ("+1 hover", buttonItem<StepChip> (juce::Button::buttonOver, true, juce::String ("+1")));
    chips.add ("-1 pressed", buttonItem<StepChip> (juce::Button::buttonDown, true, minusOne));
    chips.add ("+1 disabled", buttonItem<StepChip> (juce::Button::buttonNormal, false, juce::String ("+1")));

    auto& master = sheet.section ("Output slider (outputGain)");
    // `juce::String (db, 0)` formats with no decimal places, so -60.0f becomes "-60".
    for (const auto db : { -60.0f, -12.0f, -6.0f, 0.0f, 6.0f })
        master.add (juce::String (db, 0) + " dB", gallery::component (std::make_shared<SliderHost> (db)));

    auto& tempo = sheet.section ("Tempo read-out");
    tempo.add ("synced, 120", gallery::component (std::make_shared<TempoHost> (120.0, true)));
    tempo.add ("synced, 87.5", gallery::component (std::make_shared<TempoHost> (87.5, true)));
    tempo.add ("free (unlit), 120", gallery::component (std::make_shared<TempoHost> (120.0, false)));
    tempo.add ("free, 240", gallery::component (std::make_shared<TempoHost> (240.0, false)));
    // The third argument starts this display in edit mode.
    tempo.add ("editing", gallery::component (std::make_shared<TempoHost> (120.0, true, true)));

    auto& row = sheet.section ("In the header, from x 480");
    // The whole row is one item; its 620 x 48 size comes from `HeaderRow`'s constructor.
    row.add ("VOICE group, tempo, gear, MASTER group", gallery::component (std::make_shared<HeaderRow>()));
    return sheet;
});
} // namespace
