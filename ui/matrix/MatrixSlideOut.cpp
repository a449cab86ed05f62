/*
 * Builds and runs the matrix panel. The constructor makes each row's controls, binds them to that
 * slot's parameters and shows the current values, in that order. Writes go out one way: the
 * destination box through its attachment, the amount through a hidden slider, and source, curve
 * and clear through the matrix helpers. Reads come back the other way: every bound parameter's
 * listener leads to refreshSlot, which redraws the whole row from the parameter values, not from
 * what the control last sent. Hovering a row reaches out of the panel to the process-wide knob
 * registry and to the editor's hook.
 */
#include "ui/matrix/MatrixSlideOut.h"

#include "core/QuarvexAudioProcessor.h"
#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/matrix/KnobRegistry.h"
#include "ui/widgets/ModulationAssignment.h"

namespace quarvex::ui::widgets
{
namespace
{
constexpr int margin = 16;
constexpr int headerHeight = 28;
constexpr int closeSize = 28;
constexpr int headerGap = 8;
constexpr int rowHeight = 60;
constexpr int rowGap = 8;

// Row i shows slot i + 1.
juce::String sourceId (int row) { return matrix::modSlotParameterId (row + 1, "Source"); }
juce::String destinationId (int row) { return matrix::modSlotParameterId (row + 1, "Dest"); }
juce::String amountId (int row) { return matrix::modSlotParameterId (row + 1, "Amount"); }
juce::String curveId (int row) { return "matrix" + juce::String (row + 1) + "Curve"; }
} // namespace

MatrixSlideOut::MatrixSlideOut (QuarvexAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    styleLabel (heading, "MODULATION MATRIX", makeFont (FontRole::Heading), palette::textSecondary);
    addAndMakeVisible (heading);

    closeButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x95"));
    closeButton.setTitle ("Close modulation matrix");
    closeButton.setTooltip ("Close modulation matrix");
    closeButton.setHelpText ("Close the modulation matrix.");
    closeButton.setWantsKeyboardFocus (true);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // When onClose is empty the button does nothing.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    // The order matters. wireSlot reads the row and the hidden slider that buildSlot stores.
    // refreshSlot sets what the attachments do not: the source text, the dot, the amount bar and
    // the curve cells.
    for (int i = 0; i < numRows; ++i)
    {
        buildSlot (i);
        wireSlot (i);
        refreshSlot (i);
    }
}

MatrixSlideOut::~MatrixSlideOut() = default;

void MatrixSlideOut::buildSlot (int i)
{
    auto row = std::make_unique<RoutingRow>();
    row->setSlotNumber (i + 1);
    row->onHover = [this, i] { revealDestination (i); };
    row->sourceButton.onClick = [this, i] { showSourceMenu (i); };

    // Box item ids are the choice index plus one, because a ComboBox id of 0 means no selection. A
    // choice with an empty name gets no item, but the other ids still match their index: choice 3
    // is id 4.
    if (auto* destination = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (destinationId (i))))
        for (int item = 0; item < destination->choices.size(); ++item)
            if (destination->choices[item].isNotEmpty())
                row->destinationBox.addItem (destination->choices[item], item + 1);

    // The slider is added without being made visible. It only carries the amount attachment; the
    // row shows the amount through its bar, which refreshSlot sets.
    auto slider = std::make_unique<juce::Slider>();
    slider->setRange (-1.0, 1.0, 0.0);
    addChildComponent (*slider);
    amountSliders[(size_t) i] = std::move (slider);

    row->linCell.onClick = [this, i] { setSlotCurveLinear (i); };
    row->expCell.onClick = [this, i] { setSlotCurveExp (i); };
    row->onClear = [this, i] { clearSlot (i); };

    addAndMakeVisible (*row);
    rows[(size_t) i] = std::move (row);
}

void MatrixSlideOut::listenTo (const juce::String& parameterId, int row)
{
    // A parameter that is not found gets no listener, so the row does not follow it. Each listener
    // refreshes the whole row, not just the control of its own parameter.
    if (auto* parameter = processor.parameters.getParameter (parameterId))
        listeners.push_back (std::make_unique<ParamListener> (*parameter, [this, row] { refreshSlot (row); }));
}

void MatrixSlideOut::wireSlot (int i)
{
    auto& tree = processor.parameters;
    auto& row = *rows[(size_t) i];

    if (auto* destination = tree.getParameter (destinationId (i)))
    {
        // The box's item ids are the destination indices plus one.
        auto& box = row.destinationBox;
        auto& attachment = destinationAttachments[(size_t) i];
        // The box is set with dontSendNotification, so a change coming from the parameter does not
        // run onChange and is not written back as a new gesture. For example, index 2.0 selects id
        // 3.
        attachment = std::make_unique<ParameterAttachment> (*destination, [&box] (float index)
        {
            box.setSelectedId (juce::roundToInt (index) + 1, juce::dontSendNotification);
        }, tree.undoManager);

        box.onChange = [&box, &attachment]
        {
            // A selected id of 0 (nothing chosen, as after an empty row's "--" text) writes
            // nothing. Otherwise the id minus one goes to the parameter as one complete gesture.
            if (attachment != nullptr && box.getSelectedId() > 0)
                attachment->setValueAsCompleteGesture ((float) (box.getSelectedId() - 1));
        };

        // Puts the box on the parameter's current value before the first refresh.
        attachment->sendInitialUpdate();
        listenTo (destinationId (i), i);
    }

    if (tree.getParameter (amountId (i)) != nullptr)
    {
        // The attachment is made only when the amount parameter exists, so its array slot can stay
        // null.
        amountAttachments[(size_t) i] = attachSliderToParameter (tree, amountId (i), *amountSliders[(size_t) i]);
        listenTo (amountId (i), i);
    }

    listenTo (sourceId (i), i);
    listenTo (curveId (i), i);
}

void MatrixSlideOut::refreshSlot (int i)
{
    auto& tree = processor.parameters;
    auto& row = *rows[(size_t) i];

    // A negative index is taken as 0 (no source). The tag index is clamped again into the tag
    // list, so an index past its end shows the last tag.
    const int source = juce::jmax (0, matrix::getChoiceIndex (tree, sourceId (i)));
    row.setSourceText (matrix::modSourceShortTags[juce::jlimit (0, matrix::modSourceShortTags.size() - 1, source)]);
    row.setActive (source > 0);
    row.setEmpty (source == 0);

    // A slot that gets its source back shows its destination again at once (the attachment
    // only sets the box when the destination itself changes).
    if (const int destination = matrix::getChoiceIndex (tree, destinationId (i)); source > 0 && destination >= 0
                                                                                    && row.destinationBox.getSelectedId() != destination + 1)
        row.destinationBox.setSelectedId (destination + 1, juce::dontSendNotification);

    // A missing amount parameter shows 0. The raw value is clamped to the bar's -1..1.
    const auto* amount = tree.getRawParameterValue (amountId (i));
    row.setAmount (amount != nullptr ? juce::jlimit (-1.0f, 1.0f, amount->load()) : 0.0f);

    // A negative curve index counts as linear. The cells are set without notification, so a
    // refresh does not fire their onClick and write the curve back.
    const int curve = juce::jmax (0, matrix::getChoiceIndex (tree, curveId (i)));
    row.linCell.setToggleState (curve == 0, juce::dontSendNotification);
    row.expCell.setToggleState (curve == 1, juce::dontSendNotification);

    repaint();
}

void MatrixSlideOut::clearSlot (int i)
{
    auto& tree = processor.parameters;
    // These are three separate writes, each its own change. Their listeners refresh the row, which
    // turns empty once the source reads 0.
    matrix::setChoiceIndex (tree, sourceId (i), 0);
    matrix::setChoiceIndex (tree, destinationId (i), 0);
    matrix::setParameterPlainValue (tree, amountId (i), 0.0f);
}

void MatrixSlideOut::setSlotCurveLinear (int i)
{
    // The write happens only when the curve exists and differs, so clicking the cell that is
    // already selected starts no parameter change.
    if (const int curve = matrix::getChoiceIndex (processor.parameters, curveId (i)); curve >= 0 && curve != 0)
        matrix::setChoiceIndex (processor.parameters, curveId (i), 0);
}

void MatrixSlideOut::setSlotCurveExp (int i)
{
    if (const int curve = matrix::getChoiceIndex (processor.parameters, curveId (i)); curve >= 0 && curve != 1)
        matrix::setChoiceIndex (processor.parameters, curveId (i), 1);
}

void MatrixSlideOut::showSourceMenu (int i)
{
    auto* source = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (sourceId (i)));

    if (source == nullptr)
        return;

    juce::PopupMenu menu;
    // The current source is ticked. Item ids are the index plus one, since the menu reports 0 when
    // it is dismissed.
    const int current = source->getIndex();

    for (int j = 0; j < matrix::modSourceShortTags.size(); ++j)
        menu.addItem (j + 1, matrix::modSourceShortTags[j], true, j == current);

    // The menu answers later. The panel is held by a SafePointer, so a result that arrives after
    // the panel is deleted is dropped. A result of 0 changes nothing.
    presentSourceMenu (std::move (menu), rows[(size_t) i]->sourceButton,
                       [panel = juce::Component::SafePointer<MatrixSlideOut> (this), i] (int result)
    {
        if (panel != nullptr && result > 0)
            matrix::setChoiceIndex (panel->processor.parameters, sourceId (i), result - 1);
    });
}

void MatrixSlideOut::presentSourceMenu (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (onResult));
}

void MatrixSlideOut::revealDestination (int i)
{
    const int destination = matrix::getChoiceIndex (processor.parameters, destinationId (i));

    // A destination of 0 or below flashes nothing and does not reach the hook.
    if (destination <= 0)
        return;

    // Stale entries are removed first, so the loop meets only live knobs. Several knobs may share
    // one destination, and each is flashed.
    matrix::pruneModKnobRegistry();

    // The knobs of this plug-in instance only: another instance's editor keeps its own.
    for (const auto& entry : matrix::modKnobRegistry())
    {
        if (entry.destination != destination || entry.processor != &processor)
            continue;

        if (auto* knob = entry.knob.getComponent())
        {
            knob->flash();
            knob->repaint();
        }
    }

    // The hook of the editor this panel sits in.
    if (auto handler = matrix::destinationRevealedHandler (*this))
        handler (destination);
}

void MatrixSlideOut::resized()
{
    auto inner = getLocalBounds().reduced (margin);
    auto header = inner.removeFromTop (headerHeight);
    // The close button is a square at the right end of the header; the heading takes the rest.
    closeButton.setBounds (header.removeFromRight (closeSize));
    heading.setBounds (header);
    inner.removeFromTop (headerGap);

    // Gaps go only between rows. Four rows need 16 + 28 + 8 + 4 × 60 + 3 × 8 + 16 = 332 pixels of
    // panel height to show in full.
    for (int i = 0; i < numRows; ++i)
    {
        if (i > 0)
            inner.removeFromTop (rowGap);

        rows[(size_t) i]->setBounds (inner.removeFromTop (rowHeight));
    }
}

void MatrixSlideOut::paint (juce::Graphics& g)
{
    // The rows paint their own backgrounds over this card.
    paintCardBackground (g, getLocalBounds());
}
} // namespace quarvex::ui::widgets
