// The section cards at the size the synth canvas gives them at its design size (1100 x 532),
// on a fresh processor and with factory presets that use them.

#include "Gallery.h"

#include "core/QuarvexAudioProcessor.h"
#include "support/FactoryPresets.h"
#include "support/UiTestSupport.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/cards/DetuneBar.h"
#include "ui/cards/DriveCard.h"
#include "ui/cards/NoiseStrip.h"
#include "ui/cards/SubStrip.h"

namespace
{
namespace matrix = quarvex::ui::matrix;
using namespace quarvex::ui::widgets;

using Setup = std::function<void (QuarvexAudioProcessor&)>;

// A processor (a factory preset applied, then `setup`) and the card over it; the card goes first.
template <typename Card>
struct CardHost final : juce::Component
{
    // The host is built in a fixed order. The factory preset is applied first (skipped when the
    // name is empty), then `setup`, so `setup` can override preset values. The card is built last,
    // so it starts from the final parameter state.
    CardHost (juce::Rectangle<int> size, const juce::String& preset, const Setup& setup)
    {
        if (preset.isNotEmpty())
            uitest::applyFactoryPreset (processor, preset);

        if (setup)
            setup (processor);

        // This is a compile-time choice. Cards whose constructor also takes the processor get it;
        // all others get only the parameter tree.
        if constexpr (std::is_constructible_v<Card, juce::AudioProcessorValueTreeState&, QuarvexAudioProcessor&>)
            card = std::make_unique<Card> (processor.parameters, processor);
        else
            card = std::make_unique<Card> (processor.parameters);

        addAndMakeVisible (*card);
        setSize (size.getWidth(), size.getHeight());
    }

    // Destroys the card inside the destructor body, while the processor whose parameter tree it
    // was built on is still alive.
    ~CardHost() override { card.reset(); }

    void resized() override { card->setBounds (getLocalBounds()); }

    // Each host owns a separate processor, so no two gallery items share parameter state.
    QuarvexAudioProcessor processor;
    std::unique_ptr<Card> card;
};

// `setup` runs in the host constructor, before the card exists. `prepare` runs later on the
// finished card, inside `gallery::component`, once the look-and-feel is installed and after
// `uitest::runDisplayTick`.
template <typename Card>
gallery::Item cardItem (juce::Rectangle<int> size, const juce::String& preset, Setup setup = {},
                        std::function<void (Card&)> prepare = {})
{
    // The host is shared because the item that `gallery::component` returns keeps it alive for as
    // long as the item exists.
    auto host = std::make_shared<CardHost<Card>> (size, preset, setup);

    // The lambda is wrapped in an explicit `std::function<void (CardHost<Card>&)>`.
    // `ComponentType` is deduced from both arguments, and a bare lambda cannot match the
    // `std::function` parameter.
    return gallery::component (host, std::function<void (CardHost<Card>&)> ([prepare] (CardHost<Card>& h)
    {
        uitest::runDisplayTick();

        if (prepare)
            prepare (*h.card);
    }));
}

// The value is in the parameter's own units, not normalised. For example, -100 for "osc2Detune" is
// passed through unchanged.
void setPlain (QuarvexAudioProcessor& p, const char* id, float value)
{
    matrix::setParameterPlainValue (p.parameters, id, value);
}

// Calls `mouseEnter` directly with a synthetic event at local point (5, 5). The component's own
// hover handling runs without a real pointer.
void hoverOver (juce::Component& c)
{
    c.mouseEnter (uitest::mouseEvent (c, { 5.0f, 5.0f }, {}));
}

// The sizes the canvas gives the cards at its design size.
const juce::Rectangle<int> detuneSize (65, 276), subSize (173, 276), noiseSize (196, 276), driveSize (195, 248);

// Registration happens during static initialisation. `addSheet` returns true only so its result
// can initialise this constant. The lambda itself runs later, once the look-and-feel exists.
const bool detune = gallery::addSheet ("card-detune-bar", []
{
    gallery::Sheet sheet;
    auto& canvas = sheet.section ("At the canvas size, 65 x 276");
    // An empty preset name leaves the fresh processor's defaults.
    canvas.add ("fresh (0 ct)", cardItem<DetuneBar> (detuneSize, {}));
    canvas.add ("iron_split (-14 ct)", cardItem<DetuneBar> (detuneSize, "iron_split.xml"));
    canvas.add ("metal_tick (+47 ct)", cardItem<DetuneBar> (detuneSize, "metal_tick.xml"));
    // `setup` sets the detune before the card is built, so the card shows -100 from the start. The
    // knob is hovered afterwards in `prepare`.
    canvas.add ("-100 ct, hover", cardItem<DetuneBar> (detuneSize, {}, [] (auto& p) { setPlain (p, "osc2Detune", -100.0f); },
                                                       std::function<void (DetuneBar&)> ([] (DetuneBar& c) { hoverOver (c.getKnob()); })));

    return sheet;
});

const bool sub = gallery::addSheet ("card-sub-strip", []
{
    gallery::Sheet sheet;
    auto& canvas = sheet.section ("At the canvas size, 173 x 276");
    canvas.add ("fresh (-90 dB)", cardItem<SubStrip> (subSize, {}));
    canvas.add ("foundation_sine (0 dB)", cardItem<SubStrip> (subSize, "foundation_sine.xml"));
    canvas.add ("octave_shadow (pd mode)", cardItem<SubStrip> (subSize, "octave_shadow.xml"));
    canvas.add ("-120 dB, hover", cardItem<SubStrip> (subSize, {}, [] (auto& p) { setPlain (p, "subLevel", -120.0f); },
                                                      std::function<void (SubStrip&)> ([] (SubStrip& c) { hoverOver (c.getKnob()); })));
    return sheet;
});

const bool noise = gallery::addSheet ("card-noise-strip", []
{
    gallery::Sheet sheet;
    auto& canvas = sheet.section ("At the canvas size, 196 x 276");
    canvas.add ("fresh (white, -90 dB)", cardItem<NoiseStrip> (noiseSize, {}));
    canvas.add ("low_air (pink, -32 dB)", cardItem<NoiseStrip> (noiseSize, "low_air.xml"));
    canvas.add ("noise_body (-6 dB)", cardItem<NoiseStrip> (noiseSize, "noise_body.xml"));
    // The selected colour is choice index 2, while hover is set on toggle cell 1. This shows a
    // hovered cell next to a different selected one. Hover is forced with `setState`, not a mouse
    // event.
    canvas.add ("brown, hover on PINK", cardItem<NoiseStrip> (noiseSize, {}, [] (auto& p) { matrix::setChoiceIndex (p.parameters, "noiseColour", 2); },
                                                            std::function<void (NoiseStrip&)> ([] (NoiseStrip& c)
                                                            {
                                                                c.getColourToggle()->getCell (1).setState (juce::Button::buttonOver);
                                                            })));
    return sheet;
});

const bool drive = gallery::addSheet ("card-drive-card", []
{
    gallery::Sheet sheet;
    auto& canvas = sheet.section ("At the canvas size, 195 x 248");
    canvas.add ("fresh (soft, 0 dB)", cardItem<DriveCard> (driveSize, {}));
    canvas.add ("clipped_chirp (diode, 14 dB)", cardItem<DriveCard> (driveSize, "clipped_chirp.xml"));
    canvas.add ("folded_horn (fold)", cardItem<DriveCard> (driveSize, "folded_horn.xml"));
    // `setup` runs after the preset, so `driveEnabled` 0 overrides whatever value the preset
    // stored.
    canvas.add ("iron_split, bypassed", cardItem<DriveCard> (driveSize, "iron_split.xml", [] (auto& p) { setPlain (p, "driveEnabled", 0.0f); }));
    // These values are set after the preset is applied, so they replace that preset's first
    // modulation slot (source, destination and amount).
    canvas.add ("modulated by LFO 1", cardItem<DriveCard> (driveSize, "clipped_chirp.xml", [] (auto& p)
    {
        matrix::setChoiceIndex (p.parameters, "mod1Source", 5);
        matrix::setChoiceIndex (p.parameters, "mod1Dest", 2);
        setPlain (p, "mod1Amount", 0.5f);
    }));

    return sheet;
});
} // namespace
