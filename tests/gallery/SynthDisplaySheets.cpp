// The envelope row and the three synth displays (filter response, DCW, LFO preview) in their states.

#include "Gallery.h"
#include "ProcessorHost.h"

#include "ui/widgets/AdsrRow.h"
#include "ui/widgets/DcwVisualiser.h"
#include "ui/widgets/FilterResponseStrip.h"
#include "ui/widgets/LfoPreviewStrip.h"

#include <memory>

namespace
{
using namespace quarvex::ui::widgets;
using gallery::setPlain;

using Setup = std::function<void (QuarvexAudioProcessor&)>;

//==============================================================================
struct Envelope
{
    // The prefix is joined to "Attack", "Decay", "Sustain" and "Release" to form the parameter
    // ids, so "filter" gives "filterAttack".
    const char* prefix;
    float attack, decay, sustain, release; // seconds, except the sustain level
};

Setup envelopeSetup (const Envelope& e)
{
    // Captures the Envelope by value. Its prefix is a pointer to a string literal, so it stays
    // valid after the caller's Envelope is gone.
    return [e] (QuarvexAudioProcessor& p)
    {
        const juce::String prefix (e.prefix);
        setPlain (p, prefix + "Attack", e.attack);
        setPlain (p, prefix + "Decay", e.decay);
        setPlain (p, prefix + "Sustain", e.sustain);
        setPlain (p, prefix + "Release", e.release);
    };
}

// Builds an AdsrRow over the four prefixed ids. With shortLabels, it swaps in single-letter labels
// and narrows the graph height range.
gallery::Item adsrItem (const Envelope& e, int width, int height, bool shortLabels = false)
{
    return gallery::hostedItem<AdsrRow> (envelopeSetup (e), [e, shortLabels] (juce::AudioProcessorValueTreeState& tree)
    {
        const juce::String prefix (e.prefix);
        auto row = std::make_unique<AdsrRow> (tree, prefix + "Attack", prefix + "Decay", prefix + "Sustain", prefix + "Release");

        if (shortLabels)
        {
            row->setLabels ("A", "D", "S", "R");
            // The two "Other heights" items with short labels use this range at 53 and at 200
            // pixels high.
            row->setGraphHeightRange (58, 92);
        }

        return row;
    }, width, height, [] (gallery::ProcessorHost<AdsrRow>& h) { h.control->timerCallback(); });
}

const bool adsr = gallery::addSheet ("adsr-rows", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1000;

    // Times are in seconds and sustain is a level. The prefixes "filter", "amp" and "osc1Dcw" pick
    // which four parameters are written.
    const Envelope filterDefault { "filter", 0.005f, 0.5f, 0.6f, 0.3f };
    const Envelope ampPluck { "amp", 0.001f, 0.25f, 0.0f, 0.08f };
    const Envelope ampPad { "amp", 1.5f, 2.0f, 0.8f, 3.0f };
    const Envelope dcwSweep { "osc1Dcw", 0.05f, 1.2f, 0.3f, 0.6f };

    auto& full = sheet.section ("Drawing above the knobs (280 x 141)");
    full.add ("filter, defaults", adsrItem (filterDefault, 280, 141));
    full.add ("amp, pluck", adsrItem (ampPluck, 280, 141));
    full.add ("amp, slow pad", adsrItem (ampPad, 280, 141));

    auto& other = sheet.section ("Other heights");
    other.add ("osc 1 DCW in its card (53: knobs only, A D S R)", adsrItem (dcwSweep, 296, 53, true));
    other.add ("osc 1 DCW, 200 high, range 58..92", adsrItem (dcwSweep, 296, 200, true));
    // The 40 and 100 pixel heights, at the default graph range, are the cases the labels call
    // drawing only and knobs only.
    other.add ("compact 40 high: drawing only", adsrItem (filterDefault, 280, 40));
    other.add ("amp, 100 high: knobs only", adsrItem (ampPluck, 280, 100));
    return sheet;
});

//==============================================================================
Setup filterSetup (int model, float cutoffHz, float resonance, float amount)
{
    // The model index is passed as a float because setPlain takes plain float values. The envelope
    // amount is in semitones, as the "+24 st" labels show.
    return [=] (QuarvexAudioProcessor& p)
    {
        setPlain (p, "filterModel", (float) model);
        setPlain (p, "filterCutoff", cutoffHz);
        setPlain (p, "filterReso", resonance);
        setPlain (p, "filterEnvAmount", amount);
    };
}

// Defaults to 580 x 100, and refreshes the strip once after hosting so it draws the values the
// setup wrote.
gallery::Item filterItem (Setup setup, int width = 580, int height = 100)
{
    return gallery::hostedItem<FilterResponseStrip> (std::move (setup), [] (juce::AudioProcessorValueTreeState& tree)
    {
        return std::make_unique<FilterResponseStrip> (tree);
    }, width, height, [] (gallery::ProcessorHost<FilterResponseStrip>& h) { h.control->refresh(); });
}

const bool filter = gallery::addSheet ("filter-response", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1200;
    const char* const models[] = { "ladder", "diode", "state", "phase" };

    // Indexes models in step with the model parameter, giving four sections of two resonance
    // settings each.
    for (int model = 0; model < 4; ++model)
    {
        auto& section = sheet.section (juce::String ("Model ") + models[model]);
        section.add ("800 Hz, resonance 0.1", filterItem (filterSetup (model, 800.0f, 0.1f, 0.0f)));
        section.add ("800 Hz, resonance 0.9", filterItem (filterSetup (model, 800.0f, 0.9f, 0.0f)));
    }

    auto& amount = sheet.section ("Envelope amount and envelope");
    amount.add ("ladder 300 Hz, +24 st", filterItem (filterSetup (0, 300.0f, 0.5f, 24.0f)));
    amount.add ("diode 5 kHz, -36 st, slow envelope", filterItem ([] (QuarvexAudioProcessor& p)
    {
        // Calls the filterSetup result at once, then overrides the filter envelope it leaves
        // alone.
        filterSetup (1, 5000.0f, 0.6f, -36.0f) (p);
        setPlain (p, "filterAttack", 1.0f);
        setPlain (p, "filterDecay", 2.0f);
        setPlain (p, "filterSustain", 0.2f);
        setPlain (p, "filterRelease", 2.5f);
    }));
    amount.add ("state, cutoff at 20 kHz", filterItem (filterSetup (2, 20000.0f, 0.4f, 0.0f)));
    amount.add ("phase 2 kHz, 580 x 160", filterItem (filterSetup (3, 2000.0f, 0.7f, -12.0f), 580, 160));
    return sheet;
});

//==============================================================================
gallery::Item dcwItem (int oscillator, int wave, float depth, int width = 96, int height = 56)
{
    return gallery::hostedItem<DcwVisualiser> ([=] (QuarvexAudioProcessor& p)
    {
        // For oscillator 2, the prefix gives the ids "osc2Wave" and "osc2DcwDepth".
        const auto prefix = "osc" + juce::String (oscillator);
        setPlain (p, prefix + "Wave", (float) wave);
        setPlain (p, prefix + "DcwDepth", depth);
    }, [oscillator] (juce::AudioProcessorValueTreeState& tree) { return std::make_unique<DcwVisualiser> (tree, oscillator); },
       width, height, [] (gallery::ProcessorHost<DcwVisualiser>& h) { h.control->refresh(); });
}

const bool dcw = gallery::addSheet ("dcw-visualiser", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1100;
    const char* const waves[] = { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm" };

    // Three depths times nine waves give 27 items. The section title rounds the depth to a
    // percentage, so 0.5 becomes "DCW 50 %".
    for (const float depth : { 0.0f, 0.5f, 1.0f })
    {
        auto& section = sheet.section ("DCW " + juce::String (juce::roundToInt (depth * 100.0f)) + " %");

        for (int wave = 0; wave < 9; ++wave)
            section.add (waves[wave], dcwItem (1, wave, depth));
    }

    auto& other = sheet.section ("Osc 2 and other sizes");
    other.add ("osc 2 ressaw 75 %", dcwItem (2, 5, 0.75f));
    other.add ("osc 2 square 25 %, 100 x 60", dcwItem (2, 1, 0.25f, 100, 60));
    other.add ("saw 70 %, 200 x 80", dcwItem (1, 0, 0.7f, 200, 80));
    // A 10 x 10 strip is far below the 96 x 56 default size.
    other.add ("too small 10 x 10", dcwItem (1, 0, 0.7f, 10, 10));
    return sheet;
});

//==============================================================================
gallery::Item lfoItem (int shape, bool synced, float rateHz, float division, float depth, int ticks)
{
    return gallery::hostedItem<LfoPreviewStrip> ([=] (QuarvexAudioProcessor& p)
    {
        setPlain (p, "lfo1Shape", (float) shape);
        setPlain (p, "lfo1Sync", synced ? 1.0f : 0.0f);
        // The tempo is fixed at 120 bpm, so the synced items come out the same every time.
        setPlain (p, "lfoSyncBpm", 120.0f);

        // When synced, the rate's normalised value is division / 9, so division 5 gives 5 / 9,
        // which the label names 1/8. When free, rateHz is written as a plain value instead.
        if (synced)
            p.parameters.getParameter ("lfo1Rate")->setValueNotifyingHost (division / 9.0f);
        else
            setPlain (p, "lfo1Rate", rateHz);

        // The depth is written as a normalised value, not through setPlain.
        p.parameters.getParameter ("lfo1Depth")->setValueNotifyingHost (depth);
    }, [] (juce::AudioProcessorValueTreeState& tree) { return std::make_unique<LfoPreviewStrip> (tree); },
       280, 70, [ticks] (gallery::ProcessorHost<LfoPreviewStrip>& h)
    {
        // Ticks 1/30 s apart on a clock of the sheet's own, so the picture is the same every time.
        auto seconds = std::make_shared<double> (0.0);
        h.control->setClock ([seconds] { return *seconds; });

        // Six ticks advance the clock 0.2 s. At 1 Hz that is 0.2 cycle. An 1/8 note at 120 bpm
        // lasts 0.25 s, so the same 0.2 s is 0.8 cycle. With 0 ticks, no callback runs.
        for (int i = 0; i < ticks; ++i)
        {
            *seconds += 1.0 / 30.0;
            h.control->timerCallback();
        }
    });
}

const bool lfo = gallery::addSheet ("lfo-preview", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1000;
    const char* const shapes[] = { "sine", "tri", "sqr", "s&h" };

    for (int shape = 0; shape < 4; ++shape)
    {
        auto& section = sheet.section (juce::String ("Shape ") + shapes[shape]);
        section.add ("free 1 Hz, depth 0.8, after 6 ticks (0.2 cycle)", lfoItem (shape, false, 1.0f, 0.0f, 0.8f, 6));
        section.add ("synced 1/8 at 120 bpm, depth 0.5, after 6 ticks (0.8 cycle)", lfoItem (shape, true, 0.0f, 5.0f, 0.5f, 6));
        // Depth 0 with no ticks is the case the label calls the placeholder.
        section.add ("depth 0: placeholder", lfoItem (shape, false, 1.0f, 0.0f, 0.0f, 0));
    }

    return sheet;
});
} // namespace
