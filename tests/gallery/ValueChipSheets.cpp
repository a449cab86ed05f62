// Sheets of the value chip in its states and of the tab button.

#include "Gallery.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/widgets/TabButton.h"
#include "ui/widgets/ValueChip.h"

namespace
{
using quarvex::ui::widgets::TabButton;
using quarvex::ui::widgets::ValueChip;

// A chip that can show the focus outline without a window to hold the keyboard focus.
struct GalleryChip final : ValueChip
{
    using ValueChip::ValueChip;
    // Focus drawing follows the sheet's flag instead of real keyboard focus.
    bool drawsFocused() const override { return showFocus; }
    bool showFocus = false;
};

// A processor with one chip over one of its parameters; the chip goes before the processor.
struct ChipHost final : juce::Component
{
    // An unknown parameter id leaves the value alone. The value is set before the chip is built
    // over the same id.
    ChipHost (const char* parameterId, const char* label, float normalised, int width = 87, int height = 22)
    {
        if (auto* p = processor.parameters.getParameter (parameterId))
            p->setValueNotifyingHost (normalised);

        chip = std::make_unique<GalleryChip> (processor.parameters, parameterId, label);
        addAndMakeVisible (*chip);
        setSize (width, height);
    }

    // Releases the chip while the processor whose tree it was built over is still alive.
    ~ChipHost() override { chip.reset(); }

    // The chip always fills the host, so resizing the host resizes the chip.
    void resized() override { chip->setBounds (getLocalBounds()); }

    QuarvexAudioProcessor processor;
    std::unique_ptr<GalleryChip> chip;
};

using Prepare = std::function<void (ChipHost&)>;

// Defaults to 87 x 22. A changed width or height goes to the host, which passes it on to the chip.
gallery::Item chipItem (const char* parameterId, const char* label, float normalised, Prepare prepare = {}, int width = 87, int height = 22)
{
    return gallery::component (std::make_shared<ChipHost> (parameterId, label, normalised, width, height), std::move (prepare));
}

// A synthetic left-button event at (10, 10) in the component's own coordinates. The component is
// both event and originator, the current time serves as event and mouse-down time, the click count
// is 1 and the final false marks it as not dragged.
juce::MouseEvent eventFor (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> at { 10.0f, 10.0f };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, at, now, 1, false);
}

// The drag description holds the tag as a var string, a null source component and a position of
// (10, 10).
juce::DragAndDropTarget::SourceDetails dragOf (const char* tag) { return { juce::var (tag), nullptr, { 10, 10 } }; }

const bool chips = gallery::addSheet ("value-chips", []
{
    gallery::Sheet sheet;

    auto& states = sheet.section ("States: filter chip \"ON\" over filterEnabled");
    states.add ("normal (ON)", chipItem ("filterEnabled", "ON", 1.0f));
    states.add ("value OFF", chipItem ("filterEnabled", "ON", 0.0f));
    // Calls the handler directly, as no real mouse can enter a component in the gallery.
    states.add ("hover", chipItem ("filterEnabled", "ON", 1.0f, [] (ChipHost& h) { h.chip->mouseEnter (eventFor (*h.chip)); }));
    states.add ("focused", chipItem ("filterEnabled", "ON", 1.0f, [] (ChipHost& h) { h.chip->showFocus = true; }));
    states.add ("disabled", chipItem ("filterEnabled", "ON", 1.0f, [] (ChipHost& h) { h.chip->setEnabled (false); }));
    states.add ("disabled, focused", chipItem ("filterEnabled", "ON", 0.0f, [] (ChipHost& h)
    {
        h.chip->setEnabled (false);
        h.chip->showFocus = true;
    }));

    auto& drags = sheet.section ("Pressed, drag over, source mark: drive amount");
    drags.add ("normal", chipItem ("drive", "AMT", 0.25f));
    // A mouseDown with no mouseUp leaves the chip in its pressed, dragging look.
    drags.add ("pressed (dragging)", chipItem ("drive", "AMT", 0.25f, [] (ChipHost& h) { h.chip->mouseDown (eventFor (*h.chip)); }));
    drags.add ("hover + pressed", chipItem ("drive", "AMT", 0.25f, [] (ChipHost& h)
    {
        h.chip->mouseEnter (eventFor (*h.chip));
        h.chip->mouseDown (eventFor (*h.chip));
    }));
    drags.add ("drag over", chipItem ("drive", "AMT", 0.25f, [] (ChipHost& h) { h.chip->itemDragEnter (dragOf ("lfo1")); }));
    // Drops are fed straight to itemDropped, with no preceding itemDragEnter, to show the source
    // mark the section title names.
    drags.add ("dropped lfo1", chipItem ("drive", "AMT", 0.25f, [] (ChipHost& h) { h.chip->itemDropped (dragOf ("lfo1")); }));
    drags.add ("dropped modwheel", chipItem ("drive", "AMT", 0.25f, [] (ChipHost& h) { h.chip->itemDropped (dragOf ("modwheel")); }));
    drags.add ("focused + mark", chipItem ("drive", "AMT", 0.25f, [] (ChipHost& h)
    {
        h.chip->itemDropped (dragOf ("dcw2Env"));
        h.chip->showFocus = true;
    }));

    auto& texts = sheet.section ("Texts and widths");
    texts.add ("choice", chipItem ("osc1Wave", "WAVE", 0.375f));
    texts.add ("no label", chipItem ("filterCutoff", "", 0.7f));
    texts.add ("label dropped", chipItem ("filterCutoff", "CUTOFF", 1.0f));
    texts.add ("40 px, shrunk", chipItem ("filterCutoff", "", 1.0f, {}, 40));
    texts.add ("lfo1Rate free", chipItem ("lfo1Rate", "RATE", 0.5f));
    texts.add ("lfo1Rate synced", chipItem ("lfo1Rate", "RATE", 0.5f, [] (ChipHost& h)
    {
        // Sync is switched after the chip exists, through the processor the host owns, while the
        // rate stays at 0.5.
        h.processor.parameters.getParameter ("lfo1Sync")->setValueNotifyingHost (1.0f);
    }));
    // Resizing the host triggers resized, so the chip takes its own preferred width at a height of
    // 22.
    texts.add ("preferred width", chipItem ("noiseRouting", "ROUTE", 0.35f, [] (ChipHost& h) { h.setSize (h.chip->preferredWidth(), 22); }));
    texts.add ("tall 120 x 32", chipItem ("osc2DetuneHz", "HZ", 0.425f, {}, 120, 32));

    auto& editing = sheet.section ("Inline editor");
    // Opens the inline editor directly, with no click or key event.
    editing.add ("editing drift", chipItem ("oscDrift", "DRIFT", 0.35f, [] (ChipHost& h) { h.chip->beginInlineEdit(); }));
    editing.add ("editing Hz detune", chipItem ("osc2DetuneHz", "", 0.425f, [] (ChipHost& h) { h.chip->beginInlineEdit(); }, 120, 26));
    return sheet;
});

const bool tabs = gallery::addSheet ("tab-buttons", []
{
    gallery::Sheet sheet;
    using TabPrepare = std::function<void (TabButton&)>;

    // The flags map onto one button state each. Down wins over over, and the toggle and enabled
    // flags are set separately.
    struct State { const char* name; bool over, down, on, enabled; };
    const State states[] {
        { "normal", false, false, false, true },
        { "hover", true, false, false, true },
        { "pressed", true, true, false, true },
        { "on", false, false, true, true },
        { "on + hover", true, false, true, true },
        { "disabled", false, false, false, false },
        { "disabled + on", false, false, true, false },
    };

    // Three text and size pairs times seven states give 21 items.
    for (auto [text, w, h] : { std::tuple<const char*, int, int> { "legato", 96, 56 }, { "125", 56, 28 }, { "ON", 44, 28 } })
    {
        auto& section = sheet.section (juce::String (text) + " " + juce::String (w) + " x " + juce::String (h));

        for (const auto& s : states)
            section.add (s.name, gallery::component (std::make_shared<TabButton> (text), TabPrepare ([s, w = w, h = h] (TabButton& b)
            {
                b.setSize (w, h);
                b.setToggleState (s.on, juce::dontSendNotification);
                b.setEnabled (s.enabled);
                b.setState (s.down ? juce::Button::buttonDown : s.over ? juce::Button::buttonOver : juce::Button::buttonNormal);
            })));
    }

    auto& longText = sheet.section ("Long text");
    // An 80 pixel width is narrower than the long text, which is the shortened case the item
    // names.
    longText.add ("shortened", gallery::component (std::make_shared<TabButton> ("a very long tab text"), TabPrepare ([] (TabButton& b) { b.setSize (80, 28); })));
    return sheet;
});
} // namespace
