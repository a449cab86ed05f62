// The modulation-matrix controls: bipolar bars, routing rows, the slide-out and the source chips.

#include "Gallery.h"

#include "core/ChoiceLists.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/UiTestSupport.h"
#include "ui/matrix/MatrixSlideOut.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/matrix/RoutingRow.h"
#include "ui/matrix/SourceChip.h"

namespace
{
namespace matrix = quarvex::ui::matrix;
using quarvex::ui::widgets::BipolarBar;
using quarvex::ui::widgets::MatrixSlideOut;
using quarvex::ui::widgets::RoutingRow;
using quarvex::ui::widgets::SourceChip;

// One modulation slot in raw form: source, destination and curve as choice indexes, and amount in
// the parameter's own units.
struct Slot
{
    int source, destination;
    float amount;
    int curve;
};

// Source 0 is the value that makeRow treats as an empty row.
const Slot emptySlot { 0, 0, 0.0f, 0 };

// Writes four parameters per slot, with ids like "mod1Source" and "matrix1Curve", numbered from 1
// in list order. Slots past the end of the list are not touched.
void setSlots (QuarvexAudioProcessor& p, std::initializer_list<Slot> slots)
{
    int i = 1;

    for (const auto& s : slots)
    {
        const auto n = juce::String (i++);
        matrix::setChoiceIndex (p.parameters, "mod" + n + "Source", s.source);
        matrix::setChoiceIndex (p.parameters, "mod" + n + "Dest", s.destination);
        matrix::setParameterPlainValue (p.parameters, "mod" + n + "Amount", s.amount);
        matrix::setChoiceIndex (p.parameters, "matrix" + n + "Curve", s.curve);
    }
}

// A processor with its slots set, then the panel over them; the panel goes first.
struct PanelHost final : juce::Component
{
    // The parameters are set before the panel is built, so the panel starts from them.
    PanelHost (std::initializer_list<Slot> slots, int width, int height)
    {
        setSlots (processor, slots);
        panel = std::make_unique<MatrixSlideOut> (processor);
        addAndMakeVisible (*panel);
        setSize (width, height);
    }

    // Destroys the panel while the processor it was built over still exists.
    ~PanelHost() override { panel.reset(); }

    void resized() override { panel->setBounds (getLocalBounds()); }

    QuarvexAudioProcessor processor;
    std::unique_ptr<MatrixSlideOut> panel;
};

// A row on its own, showing what the panel would set.
std::shared_ptr<RoutingRow> makeRow (int slot, int source, int destination, float amount, bool exp, int height = 60)
{
    auto row = std::make_shared<RoutingRow>();

    // Combo ids are the destination index plus 1, so the selection below adds 1: destination 1
    // becomes id 2.
    for (int i = 0; i < modDestChoices.size(); ++i)
        row->destinationBox.addItem (modDestChoices[i], i + 1);

    row->setSize (1036, height);
    row->setSlotNumber (slot);
    // The tag is looked up by index even for source 0, so empty rows still get the tag at index 0.
    row->setSourceText (matrix::modSourceShortTags[source]);
    // Source 0 marks the row empty and inactive; any other source makes it active.
    row->setActive (source > 0);
    row->setEmpty (source == 0);

    // An empty row keeps no destination selected.
    if (source > 0)
        row->destinationBox.setSelectedId (destination + 1, juce::dontSendNotification);

    row->setAmount (amount);
    // LIN and EXP are set as opposites, so exactly one of the two cells is toggled.
    row->linCell.setToggleState (! exp, juce::dontSendNotification);
    row->expCell.setToggleState (exp, juce::dontSendNotification);
    return row;
}

using RowPrepare = std::function<void (RoutingRow&)>;

gallery::Item rowItem (std::shared_ptr<RoutingRow> row, RowPrepare prepare = {})
{
    return gallery::component (std::move (row), std::move (prepare));
}

const bool bars = gallery::addSheet ("bipolar-bars", []
{
    gallery::Sheet sheet;
    using BarPrepare = std::function<void (BipolarBar&)>;

    auto& inRow = sheet.section ("In the routing row: 220 x 15, track 156");
    // Values at both ends, very close to zero (±0.004), at zero and in between. Each caption
    // prints the value to three decimals, e.g. "-0.350".
    for (const auto value : { -1.0f, -0.35f, -0.004f, 0.0f, 0.004f, 0.35f, 1.0f })
        inRow.add (juce::String (value, 3), gallery::component (std::make_shared<BipolarBar>(), BarPrepare ([value] (BipolarBar& b)
        {
            // These bars are sized here; the "As built" bars below are never resized.
            b.setSize (220, 15);
            b.setTrackWidth (156);
            b.setValue (value);
        })));

    auto& built = sheet.section ("As built: 280 x 15, track 216");
    for (const auto value : { -0.6f, 0.0f, 0.8f })
        built.add (juce::String (value, 2), gallery::component (std::make_shared<BipolarBar>(), BarPrepare ([value] (BipolarBar& b) { b.setValue (value); })));
    built.add ("no text", gallery::component (std::make_shared<BipolarBar>(), BarPrepare ([] (BipolarBar& b)
    {
        b.setValue (0.5f);
        b.showText = false;
    })));
    return sheet;
});

const bool rows = gallery::addSheet ("routing-rows", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1100;

    auto& states = sheet.section ("Routing rows, 1036 x 60");
    // The arguments are slot number, source index, destination index, amount and whether EXP is
    // on. The captions give the names behind the indexes.
    states.add ("filled: LFO1 -> cutoff, +35 %, LIN", rowItem (makeRow (2, 5, 1, 0.35f, false)));
    states.add ("negative amount: MWHL -> resonance, -60 %, EXP", rowItem (makeRow (3, 3, 14, -0.6f, true)));
    states.add ("empty (source off)", rowItem (makeRow (4, 0, 0, 0.0f, false)));
    // Hover and press are forced through setState rather than through mouse events.
    states.add ("hover on the source button", rowItem (makeRow (1, 1, 3, 0.5f, false), [] (RoutingRow& r) { r.sourceButton.setState (juce::Button::buttonOver); }));
    // Amount 1.0 with LIN toggled; EXP only shows hover.
    states.add ("hover on EXP, clear pressed", rowItem (makeRow (1, 6, 4, 1.0f, false), [] (RoutingRow& r)
    {
        r.expCell.setState (juce::Button::buttonOver);
        r.clearButton.setState (juce::Button::buttonDown);
    }));
    states.add ("DCW2 -> osc2 pw, -100 %, EXP", rowItem (makeRow (1, 7, 22, -1.0f, true)));

    auto& short48 = sheet.section ("The fourth row of the panel, 1036 x 48");
    // Height 48 instead of the default 60.
    short48.add ("filled", rowItem (makeRow (4, 4, 19, 0.8f, true, 48)));
    short48.add ("empty", rowItem (makeRow (4, 0, 0, 0.0f, false, 48)));
    return sheet;
});

const bool panels = gallery::addSheet ("matrix-slide-out", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1100;

    // Each brace holds source, destination, amount and curve, for slots 1 to 4 in turn.
    sheet.section ("Four filled rows, 1068 x 320")
        .add ("velocity, LFO, mod wheel (negative), DCW 2 (negative, EXP)",
              gallery::component (std::make_shared<PanelHost> (std::initializer_list<Slot> { { 1, 3, 0.5f, 0 }, { 5, 1, 0.35f, 1 },
                                                                                             { 3, 14, -0.6f, 0 }, { 7, 22, -1.0f, 1 } },
                                                           1068, 320)));

    // All four slots get source 0.
    sheet.section ("Empty rows (defaults but slot 1 cleared)")
        .add ("all empty", gallery::component (std::make_shared<PanelHost> (std::initializer_list<Slot> { emptySlot, emptySlot, emptySlot, emptySlot },
                                                                         1068, 320)));

    sheet.section ("Defaults")
        .add ("velocity -> amp, three empty", gallery::component (std::make_shared<PanelHost> (std::initializer_list<Slot> { { 1, 3, 0.5f, 0 } }, 1068, 320)));
    return sheet;
});

// A chip whose focus outline can be shown without a window holding the keyboard focus.
struct GalleryChip final : SourceChip
{
    using SourceChip::SourceChip;
    bool drawsFocused() const override { return showFocus; }
    // False by default, so only the "focused" chip draws the outline.
    bool showFocus = false;
};

using ChipPrepare = std::function<void (GalleryChip&)>;

// Builds a chip from a tag and a label; prepare, when given, then adjusts it.
gallery::Item chipItem (const char* tag, const char* label, ChipPrepare prepare = {})
{
    return gallery::component (std::make_shared<GalleryChip> (tag, label), std::move (prepare));
}

const bool chips = gallery::addSheet ("source-chips", []
{
    gallery::Sheet sheet;
    // Builds a mouse event at (60, 20) on the given chip, with no modifiers.
    const auto at = [] (GalleryChip& c) { return uitest::mouseEvent (c, { 60.0f, 20.0f }, {}); };

    auto& states = sheet.section ("States: the LFO chip");
    states.add ("idle", chipItem ("lfo1", "LFO"));
    states.add ("hover", chipItem ("lfo1", "LFO", [at] (GalleryChip& c) { c.mouseEnter (at (c)); }));
    states.add ("pressed", chipItem ("lfo1", "LFO", [at] (GalleryChip& c)
    {
        // Enter and then down, with no mouse-up, so the chip is drawn while held.
        c.mouseEnter (at (c));
        c.mouseDown (at (c));
    }));
    states.add ("focused", chipItem ("lfo1", "LFO", [] (GalleryChip& c) { c.showFocus = true; }));
    states.add ("disabled", chipItem ("lfo1", "LFO", [] (GalleryChip& c) { c.setEnabled (false); }));

    auto& colours = sheet.section ("Each source's colour (idle, then hover)");
    const std::pair<const char*, const char*> sources[] { { "velocity", "Velocity" }, { "key", "Key" }, { "modwheel", "Mod wheel" },
                                                          { "aftertouch", "Aftertouch" }, { "lfo1", "LFO" }, { "dcw1Env", "DCW env 1" },
                                                          { "dcw2Env", "DCW env 2" } };
    // Two passes over the same list: all idle chips first, then all hover chips in the same order.
    for (const auto& [tag, label] : sources)
        colours.add (tag, chipItem (tag, label));
    for (const auto& [tag, label] : sources)
        colours.add (juce::String (tag) + " hover", chipItem (tag, label, [at] (GalleryChip& c) { c.mouseEnter (at (c)); }));

    auto& sizes = sheet.section ("Sizes");
    // No setSize call here, so the long label is shown at the chip's own size.
    sizes.add ("long label, 156", chipItem ("dcw2Env", "DCW envelope osc 2"));
    // Widths 100, 40 and 20, with heights 32 and 44.
    sizes.add ("100 x 32", chipItem ("lfo1", "LFO", [] (GalleryChip& c) { c.setSize (100, 32); }));
    sizes.add ("40 x 44", chipItem ("lfo1", "LFO", [] (GalleryChip& c) { c.setSize (40, 44); }));
    sizes.add ("20 x 44", chipItem ("lfo1", "LFO", [] (GalleryChip& c) { c.setSize (20, 44); }));
    return sheet;
});
} // namespace
