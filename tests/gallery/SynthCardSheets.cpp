// The oscillator card, the filter panel, the LFO card and the synth canvas with all eight
// cards, at the sizes the canvas gives them at its design size (1100 x 532), on a fresh
// processor and with flagship presets applied.

#include "Gallery.h"
#include "ProcessorHost.h"

#include "support/FactoryPresets.h"
#include "support/UiTestSupport.h"
#include "ui/editor/SingleCanvasView.h"
#include "ui/widgets/ModulationAssignment.h"

namespace
{
namespace matrix = quarvex::ui::matrix;
using namespace quarvex::ui::widgets;
using quarvex::ui::views::SingleCanvasView;

using Setup = std::function<void (QuarvexAudioProcessor&)>;

// A dynamic_cast on a reference throws std::bad_cast instead of returning null, so the tree must
// belong to a QuarvexAudioProcessor.
QuarvexAudioProcessor& processorOf (juce::AudioProcessorValueTreeState& tree)
{
    return dynamic_cast<QuarvexAudioProcessor&> (tree.processor);
}

// A factory preset (when named), then `more`.
Setup preset (const juce::String& name, Setup more = {})
{
    // Captures name and more by value. An empty name skips the preset, and more runs after the
    // preset, so its values override the preset's.
    return [name, more] (QuarvexAudioProcessor& p)
    {
        if (name.isNotEmpty())
            uitest::applyFactoryPreset (p, name);

        if (more)
            more (p);
    };
}

// Wraps hostedItem for one card. The size rectangle only supplies width and height, and the
// prepare step ticks the displays before running the caller's prepare.
template <typename Control>
gallery::Item item (Setup setup, std::function<std::unique_ptr<Control> (juce::AudioProcessorValueTreeState&)> make,
                    juce::Rectangle<int> size, std::function<void (Control&)> prepare = {})
{
    return gallery::hostedItem<Control> (setup, make, size.getWidth(), size.getHeight(),
                                         [prepare] (gallery::ProcessorHost<Control>& host)
                                         {
                                             // Runs before the recursive poll below.
                                             uitest::runDisplayTick();

                                             // One poll of every timer-driven display, so the pictures show the values.
                                             std::function<void (juce::Component&)> tick = [&tick] (juce::Component& c)
                                             {
                                                 // Any component that is also a juce::Timer gets
                                                 // exactly one timerCallback. The walk is depth
                                                 // first, and each parent is polled before its
                                                 // children.
                                                 if (auto* timer = dynamic_cast<juce::Timer*> (&c))
                                                     timer->timerCallback();

                                                 for (auto* child : c.getChildren())
                                                     tick (*child);
                                             };
                                             tick (*host.control);

                                             // The caller's step runs last, on the control after
                                             // its displays have been polled.
                                             if (prepare)
                                                 prepare (*host.control);
                                         });
}

// Routes one source to one destination through the mod2 parameters, by choice index, with a plain
// amount of 0.5.
void modulate (QuarvexAudioProcessor& p, int source, int destination)
{
    matrix::setChoiceIndex (p.parameters, "mod2Source", source);
    matrix::setChoiceIndex (p.parameters, "mod2Dest", destination);
    // The amount is the plain value of mod2Amount, not its normalised position.
    matrix::setParameterPlainValue (p.parameters, "mod2Amount", 0.5f);
}

// Fixed pixel sizes for each kind of card, used by every item of the sheets below.
const juce::Rectangle<int> oscSize (309, 276), filterSize (526, 248), lfoSize (347, 248), canvasSize (1100, 532);

std::function<std::unique_ptr<OscCard> (juce::AudioProcessorValueTreeState&)> oscCard (int oscillator)
{
    // The oscillator number, 1 or 2 in these sheets, goes to the card together with the processor
    // that owns the tree.
    return [oscillator] (juce::AudioProcessorValueTreeState& t) { return std::make_unique<OscCard> (processorOf (t), oscillator); };
}

const auto filterPanel = [] (juce::AudioProcessorValueTreeState& t) { return std::make_unique<VoiceFilterPanel> (t, processorOf (t)); };
const auto lfoCard = [] (juce::AudioProcessorValueTreeState& t) { return std::make_unique<LfoCard> (t, processorOf (t)); };
const auto canvas = [] (juce::AudioProcessorValueTreeState& t) { return std::make_unique<SingleCanvasView> (processorOf (t)); };

const bool osc = gallery::addSheet ("card-osc-card", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1000;
    auto& s = sheet.section ("At the canvas size, 309 x 276");
    // An empty preset name leaves the freshly constructed processor as it is.
    s.add ("fresh, osc 1", item<OscCard> (preset ({}), oscCard (1), oscSize));
    s.add ("murk_line, osc 1", item<OscCard> (preset ("murk_line.xml"), oscCard (1), oscSize));
    s.add ("pulse_well, osc 2", item<OscCard> (preset ("pulse_well.xml"), oscCard (2), oscSize));
    s.add ("pwm wave (no cell lit), DCW modulated by LFO", item<OscCard> (preset ("murk_line.xml", [] (auto& p)
    {
        // The label names wave index 8 as pwm, for which no wave cell is lit. The modulate call
        // routes source 5 to destination 4, which the label names as the LFO and DCW.
        matrix::setChoiceIndex (p.parameters, "osc1Wave", 8);
        modulate (p, 5, 4);
    }), oscCard (1), oscSize));
    return sheet;
});

const bool filter = gallery::addSheet ("card-filter-panel", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1100;
    auto& s = sheet.section ("At the canvas size, 526 x 248");
    s.add ("fresh", item<VoiceFilterPanel> (preset ({}), filterPanel, filterSize));
    s.add ("murk_line", item<VoiceFilterPanel> (preset ("murk_line.xml"), filterPanel, filterSize));
    s.add ("acid_runner (diode)", item<VoiceFilterPanel> (preset ("acid_runner.xml"), filterPanel, filterSize));
    s.add ("acid_runner, bypassed", item<VoiceFilterPanel> (preset ("acid_runner.xml", [] (auto& p)
    {
        // A plain value of 0 for filterEnabled is the bypassed state the label names.
        matrix::setParameterPlainValue (p.parameters, "filterEnabled", 0.0f);
    }), filterPanel, filterSize));
    s.add ("murk_line, ENV AMT -6.0 st", item<VoiceFilterPanel> (preset ("murk_line.xml", [] (auto& p)
    {
        matrix::setParameterPlainValue (p.parameters, "filterEnvAmount", -6.0f);
    }), filterPanel, filterSize));
    return sheet;
});

const bool lfo = gallery::addSheet ("card-lfo-card", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 760;
    auto& s = sheet.section ("At the canvas size, 347 x 248");
    s.add ("fresh", item<LfoCard> (preset ({}), lfoCard, lfoSize));
    s.add ("murk_line", item<LfoCard> (preset ("murk_line.xml"), lfoCard, lfoSize));
    s.add ("pulse_well, synced, S&H", item<LfoCard> (preset ("pulse_well.xml", [] (auto& p)
    {
        matrix::setChoiceIndex (p.parameters, "lfo1Sync", 1);
        matrix::setChoiceIndex (p.parameters, "lfo1Shape", 3);
    }), lfoCard, lfoSize));
    // Source 1 and destination 18 are the pair the label names as velocity and LFO depth.
    s.add ("depth modulated by velocity", item<LfoCard> (preset ("tide_bed.xml", [] (auto& p) { modulate (p, 1, 18); }), lfoCard, lfoSize));
    s.add ("synced, RATE's typed-value field open", item<LfoCard> (preset ({}, [] (auto& p)
    {
        matrix::setChoiceIndex (p.parameters, "lfo1Sync", 1);
        // Turns the normalised position 6 / 9 into the plain value that setParameterPlainValue
        // takes. The LFO preview sheet reaches synced divisions by the same fraction of 9.
        matrix::setParameterPlainValue (p.parameters, "lfo1Rate", p.parameters.getParameterRange ("lfo1Rate").convertFrom0to1 (6.0f / 9.0f));
    }), lfoCard, lfoSize, std::function<void (LfoCard&)> ([] (LfoCard& c) { c.getRateKnob().enterEditMode(); })));
    return sheet;
});

const bool synthCanvas = gallery::addSheet ("synth-canvas", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1100;
    // Each canvas variant gets a section of its own, holding a single item.
    sheet.section ("Fresh processor, 1100 x 532").add ("fresh", item<SingleCanvasView> (preset ({}), canvas, canvasSize));
    sheet.section ("Flagship preset murk_line").add ("murk_line", item<SingleCanvasView> (preset ("murk_line.xml"), canvas, canvasSize));
    sheet.section ("Flagship preset acid_runner, drive and filter bypassed")
        .add ("acid_runner", item<SingleCanvasView> (preset ("acid_runner.xml", [] (auto& p)
        {
            // Both switches are turned off after the preset is applied, so they override whatever
            // the preset set.
            matrix::setParameterPlainValue (p.parameters, "filterEnabled", 0.0f);
            matrix::setParameterPlainValue (p.parameters, "driveEnabled", 0.0f);
        }), canvas, canvasSize));
    return sheet;
});
} // namespace
