// The segmented toggle over the choice parameters the cards give it, in its states.

#include "Gallery.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/widgets/SegToggle.h"

namespace
{
using quarvex::ui::widgets::SegToggle;

// A processor with one toggle over one of its choice parameters; the toggle goes first.
struct ToggleHost final : juce::Component
{
    ToggleHost (const char* parameterId, const juce::StringArray& labels, int index, int width = 0)
    {
        // The id must name an AudioParameterChoice in the processor's tree, because the pointer is
        // used straight after the debug-only check.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (parameterId));
        jassert (choice != nullptr);
        // convertTo0to1 maps the choice index onto the normalised range. With the four LFO shapes,
        // index 3 gives 3 / 3 = 1.0 and index 1 gives about 0.33. The value is set before the
        // toggle is built over the parameter.
        choice->setValueNotifyingHost (choice->convertTo0to1 ((float) index));

        // The labels come from the caller, so their count can differ from the parameter's choice
        // count. The last "Widths" item relies on that.
        toggle = std::make_unique<SegToggle> (*choice, labels);
        toggle->setGap (4);
        addAndMakeVisible (*toggle);
        // The height is fixed at 32. A width of 0 or less falls back to the width the toggle gave
        // itself on construction.
        setSize (width > 0 ? width : toggle->getWidth(), 32);
    }

    // Releases the toggle while the processor, which owns the parameter the toggle holds, is still
    // alive.
    ~ToggleHost() override { toggle.reset(); }

    // The toggle fills the whole host, so the host's size decides the toggle's size.
    void resized() override { toggle->setBounds (getLocalBounds()); }

    QuarvexAudioProcessor processor;
    std::unique_ptr<SegToggle> toggle;
};

using Prepare = std::function<void (ToggleHost&)>;

// Builds the host at once and hands it, with the optional prepare callback, to gallery::component.
// An empty prepare adds nothing to the item.
gallery::Item toggleItem (const char* parameterId, const juce::StringArray& labels, int index, Prepare prepare = {}, int width = 0)
{
    return gallery::component (std::make_shared<ToggleHost> (parameterId, labels, index, width), std::move (prepare));
}

const juce::StringArray shapes { "sine", "tri", "sqr", "s&h" };

const bool toggles = gallery::addSheet ("seg-toggles", []
{
    gallery::Sheet sheet;

    auto& states = sheet.section ("States: LFO shape, gap 4, preferred width");
    states.add ("sine lit", toggleItem ("lfo1Shape", shapes, 0));
    states.add ("s&h lit", toggleItem ("lfo1Shape", shapes, 3));
    // setState forces the hover look on one cell without a mouse. Cells are picked by index, so 1
    // is "tri" in the shapes list.
    states.add ("hover on tri", toggleItem ("lfo1Shape", shapes, 0, [] (ToggleHost& h) { h.toggle->getCell (1).setState (juce::Button::buttonOver); }));
    states.add ("hover on lit", toggleItem ("lfo1Shape", shapes, 0, [] (ToggleHost& h) { h.toggle->getCell (0).setState (juce::Button::buttonOver); }));
    states.add ("pressed sqr", toggleItem ("lfo1Shape", shapes, 0, [] (ToggleHost& h) { h.toggle->getCell (2).setState (juce::Button::buttonDown); }));
    // Disabling goes through the toggle itself, so all of its cells show the disabled state
    // together.
    states.add ("disabled", toggleItem ("lfo1Shape", shapes, 1, [] (ToggleHost& h) { h.toggle->setEnabled (false); }));

    auto& cards = sheet.section ("The cards' toggles");
    cards.add ("noise colour", toggleItem ("noiseColour", { "white", "pink", "brown" }, 1));
    cards.add ("filter model", toggleItem ("filterModel", { "ladder", "diode", "state", "phase" }, 2));
    cards.add ("drive curve", toggleItem ("driveMode", { "soft", "diode", "fold" }, 0));
    cards.add ("lfo sync", toggleItem ("lfo1Sync", { "free", "sync" }, 1));

    auto& widths = sheet.section ("Widths");
    widths.add ("stretched to 320", toggleItem ("lfo1Shape", shapes, 2, {}, 320));
    widths.add ("squeezed to 120", toggleItem ("lfo1Shape", shapes, 2, {}, 120));
    // The parameter still has four choices, so index 3 points past the two labelled cells and
    // neither of them is lit.
    widths.add ("index 3 of two cells: all dark", toggleItem ("lfo1Shape", { "sine", "tri" }, 3));
    return sheet;
});
} // namespace
