/*
 * Draws a draggable tile for one modulation source and turns pointer or key input into either a
 * drag or a menu assignment. A press clears the per-press flags. The first drag event inside a
 * drag-and-drop container starts a single drag whose description is the tag. A release with no
 * pointer movement, or Return or Space, opens the popup menu built from assignMenuDestinations.
 * The chosen item id is mapped to a destination index and passed to matrix::assignModulation along
 * with the source index taken from the tag. The menu runs only while a value tree state is set.
 */
#include "ui/matrix/SourceChip.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ModulationAssignment.h"

namespace quarvex::ui::widgets
{
namespace
{
// Layout in pixels for the 156-wide chip: content spans x 8 to 140, the dot column takes 8 to 26,
// the grip column 124 to 140, and the label gets the 98 pixels between them.
constexpr int contentLeft = 8, contentRightMargin = 16;
constexpr int dotColumn = 18, gripColumn = 16;
constexpr float dotSize = 10.0f, gripDot = 3.0f;
} // namespace

// Items in menu order; the ids start at 101 so none is 0, which is the result a dismissed menu
// delivers.
const SourceChip::MenuDestination SourceChip::assignMenuDestinations[14] {
    { 101, "OSC 1 DCW", 4 },
    { 102, "OSC 2 DCW", 5 },
    { 103, "OSC 2 detune", 10 },
    { 104, "OSC 1 level", 8 },
    { 105, "OSC 2 level", 9 },
    { 106, "Filter cutoff", 1 },
    { 107, "Filter resonance", 14 },
    { 108, "Filter envelope", 15 },
    { 109, "Drive", 2 },
    { 110, "Sub level", 6 },
    { 111, "Noise level", 20 },
    { 112, "LFO 1 rate", 17 },
    { 113, "LFO 1 depth", 18 },
    { 114, "Output", 19 },
};

// The colour is fixed from the tag at construction and cannot change afterwards, since the member
// is const.
SourceChip::SourceChip (const juce::String& tagToUse, const juce::String& labelToUse)
    : tag (tagToUse),
      label (labelToUse),
      colour (matrix::sourceColourForTag (tagToUse))
{
    // At 156 x 44 the grip column keeps its full 16 px and the dot its 18 px column, so both draw.
    setSize (156, 44);
    // Focus is needed so that Return and Space reach keyPressed.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTitle (label);
    setHelpText ("Drag to a destination, or press Return to choose a modulation destination.");
}

SourceChip::~SourceChip() = default;

void SourceChip::setValueTreeState (juce::AudioProcessorValueTreeState* state)
{
    // Not owned; while it is null, both showAssignMenu and assignFromMenu return without doing
    // anything.
    valueTreeState = state;
}

//==============================================================================
void SourceChip::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The hover and pressed flags set by the mouse handlers pick the background's look.
    paintChipBackground (g, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), hover, pressed, false, drawsFocused(), isEnabled());

    // Content area x 8 .. w - 16: the dot column, the label, the grip column.
    auto content = juce::Rectangle<int> (contentLeft, 0, juce::jmax (0, w - contentLeft - contentRightMargin), h);
    // removeFromLeft and removeFromRight shrink content, so after both calls content is just the
    // label area.
    const auto dotArea = content.removeFromLeft (dotColumn);
    const auto gripArea = content.removeFromRight (gripColumn);
    const float midY = (float) h / 2.0f;

    // On a narrow chip the clamped content may leave the dot column under 10 px, for example w =
    // 30 gives content 6 px wide, and then the dot is skipped.
    if ((float) dotArea.getWidth() >= dotSize)
    {
        g.setColour (colour);
        g.fillEllipse ((float) dotArea.getX(), midY - dotSize / 2.0f, dotSize, dotSize);
    }

    // The grip draws only when the full 16 px column is left over.
    if (gripArea.getWidth() == gripColumn)
    {
        // While hovered or pressed the grip takes the source colour.
        g.setColour (hover || pressed ? colour : palette::textSecondary);
        const float left = (float) gripArea.getRight() - 8.0f;

        // A 2 x 2 grid of 3 px dots: at h = 44 and w = 156 they sit at x 132 and 137, y 18 and 23.
        for (const float x : { left, left + 5.0f })
            for (const float y : { midY - 4.0f, midY + 1.0f })
                g.fillEllipse (x, y, gripDot, gripDot);
    }

    g.setFont (makeFont (FontRole::ChipLabel));
    g.setColour (palette::textPrimary);
    // Text too wide for the label area is cut short with an ellipsis.
    g.drawText (label.toUpperCase(), content, juce::Justification::centredLeft, true);
}

//==============================================================================
void SourceChip::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void SourceChip::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    // Leaving the chip also drops the pressed look, so it does not stay drawn after the pointer
    // goes.
    pressed = false;
    repaint();
}

void SourceChip::mouseDown (const juce::MouseEvent&)
{
    // Taking focus here makes the focus outline follow a click and lets Return reopen the menu
    // afterwards.
    grabKeyboardFocus();
    // Each press starts with clean flags, so mouseDrag and mouseUp judge only this press.
    dragStarted = false;
    movedSincePress = false;
    pressed = true;
    repaint();
}

void SourceChip::mouseDrag (const juce::MouseEvent& e)
{
    // Once set, the flag stays set until release, even if the pointer goes back to where it was
    // pressed.
    if (e.position != e.mouseDownPosition)
        movedSincePress = true;

    // dragStarted is set only after a successful start, so an event that found no container lets
    // the next drag event try again.
    if (dragStarted)
        return; // one drag per press

    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);

    // With no container nothing is dragged; while another drag is active, this one is not started.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    dragStarted = true;
    startDrag (*container, e);
}

void SourceChip::startDrag (juce::DragAndDropContainer& container, const juce::MouseEvent& e)
{
    // Arguments: the tag as the description, this chip as the source, an empty image, no dragging
    // outside the program's windows, no offset, and the input source that pressed.
    container.startDragging (juce::var (tag), this, juce::ScaledImage(), false, nullptr, &e.source);
}

void SourceChip::mouseUp (const juce::MouseEvent& e)
{
    // Decided by the pointer's movement alone: JUCE also counts a press held longer than
    // 300 ms as a drag, which would leave a deliberate click without its menu.
    const bool moved = movedSincePress || e.position != e.mouseDownPosition;

    // A release that started a drag, or that moved, opens no menu.
    if (! dragStarted && ! moved)
        showAssignMenu();

    // Cleared on release so that a key-opened menu or the next press does not see stale state.
    dragStarted = false;
    movedSincePress = false;
    pressed = false;
    repaint();
}

bool SourceChip::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();

    // Other keys return false so they pass on to the parent components.
    if (code != juce::KeyPress::returnKey && code != juce::KeyPress::spaceKey)
        return false;

    showAssignMenu();
    return true;
}

//==============================================================================
juce::PopupMenu SourceChip::buildAssignMenu() const
{
    juce::PopupMenu menu;
    // The heading names the source by its visible label.
    menu.addSectionHeader ("Assign " + label);

    for (const auto& d : assignMenuDestinations)
        menu.addItem (d.menuId, d.text, true, false);

    return menu;
}

void SourceChip::showAssignMenu()
{
    // Without a tree there is nowhere to assign, so the menu is not shown at all.
    if (valueTreeState == nullptr)
        return;

    // The result arrives later, so the callback holds a SafePointer and does nothing if the chip
    // has been deleted in the meantime.
    presentAssignMenu (buildAssignMenu(), [chip = juce::Component::SafePointer<SourceChip> (this)] (int result)
    {
        if (chip != nullptr)
            chip->assignFromMenu (result);
    });
}

void SourceChip::presentAssignMenu (juce::PopupMenu menu, std::function<void (int)> onResult)
{
    // The menu is placed at the chip; showMenuAsync returns at once and calls onResult afterwards.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), std::move (onResult));
}

void SourceChip::assignFromMenu (int menuId)
{
    // Id 0 means the menu was dismissed.
    if (valueTreeState == nullptr || menuId == 0)
        return;

    int destination = 0;

    // A linear scan maps the menu id to its destination index; for example, 106 gives 1.
    for (const auto& d : assignMenuDestinations)
        if (d.menuId == menuId)
            destination = d.destination;

    // With no free slot nothing happens; the result is not shown.
    matrix::assignModulation (*valueTreeState, matrix::sourceIndexFromTag (tag), destination);
}
} // namespace quarvex::ui::widgets
