/*
 * Shows one tree parameter as a labelled chip and edits it by vertical drag, wheel, arrow keys,
 * Alt-click reset, toggling for booleans, and an inline text field opened by double-click, space
 * or return. Single writes go through setNormalisedInGesture, one begin/set/end gesture each; a
 * drag opens its gesture on press, and endOpenDrag closes it on release, on rebinding or on
 * destruction. The text is derived afresh from the parameter on each paint, and listeners only
 * repaint. A closed inline editor moves from editor to retiredEditors and is deleted
 * asynchronously.
 */
#include "ui/widgets/ValueChip.h"

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/widgets/ModulationAssignment.h"
#include "ui/widgets/ParameterAttachment.h"
#include "ui/widgets/TextField.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/widgets/ValueParser.h"

#include <cmath>

namespace quarvex::ui::widgets
{
namespace
{
int valueTextWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// Texts that are just a number: the parameter's own text adds nothing then.
bool isBareNumber (const juce::String& text)
{
    // An empty text counts as bare too, so it also falls back to the two-decimal format.
    return text.isEmpty() || text.containsOnly ("0123456789-.eE ");
}
} // namespace

//==============================================================================
ValueChip::ValueChip()
{
    setSize (87, 22);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setHelpText ("Drag vertically, use arrow keys, or double-click to type a value.");
}

ValueChip::ValueChip (juce::AudioProcessorValueTreeState& treeToUse, const char* id, const char* labelText)
    : ValueChip()
{
    bindParameter (treeToUse, id, labelText);
}

ValueChip::~ValueChip()
{
    // A drag that never saw its release still owes the host the end of its gesture.
    endOpenDrag();
    // Cleared early so that no parameter change can call repaint on a chip mid-destruction.
    listeners.clear();

    // Out of the member first: focus moving away while it goes must find no editor to commit.
    auto closing = std::move (editor);
    closing.reset();
    // Deleted here; an async cleanup queued earlier then finds the chip gone through its safe
    // pointer and does nothing.
    retiredEditors.clear();
}

void ValueChip::bindParameter (juce::AudioProcessorValueTreeState& treeToUse, const char* id, const char* labelText)
{
    // A drag still open on the previous parameter is ended before the binding changes, or its
    // gesture would never close.
    endOpenDrag();
    listeners.clear();

    tree = &treeToUse;
    parameterId = juce::String (id);
    // For an unknown id this is null, so the edit paths do nothing and the chip shows no value.
    parameter = tree->getParameter (parameterId);
    label = juce::String (labelText);

    setTitle (label.isNotEmpty() ? label : parameterId);

    // The rate's text follows the sync switch too.
    for (auto* watched : { parameter, parameterId == "lfo1Rate" ? tree->getParameter ("lfo1Sync") : nullptr })
        if (watched != nullptr)
            listeners.push_back (std::make_unique<ParameterRefreshListener> (*watched, [this] { repaint(); }));

    repaint();
}

//==============================================================================
bool ValueChip::isBool() const
{
    return dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
}

juce::AudioParameterChoice* ValueChip::asChoice() const
{
    return dynamic_cast<juce::AudioParameterChoice*> (parameter);
}

float ValueChip::normalisedValue() const
{
    // Clamped, so a value slightly outside 0..1 never maps past the range ends.
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
}

double ValueChip::plainValue() const
{
    if (parameter == nullptr)
        return 0.0;

    const auto& range = parameter->getNormalisableRange();
    // Snapped, so a stepped range reports its legal value rather than the raw mapped float.
    return (double) range.snapToLegalValue (range.convertFrom0to1 (normalisedValue()));
}

juce::String ValueChip::displayText() const
{
    if (parameter == nullptr)
        return {};

    const auto n = normalisedValue();
    const auto x = plainValue();

    // The order decides the text: choice name, then ON/OFF, then the synced rate, then the shared
    // formatter, then the parameter's own text.
    if (auto* choice = asChoice())
        return choice->getCurrentChoiceName().toUpperCase();

    if (isBool())
        return parameter->getValue() >= 0.5f ? "ON" : "OFF";

    if (parameterId == "lfo1Rate" && tree != nullptr)
        if (auto* sync = dynamic_cast<juce::AudioParameterChoice*> (tree->getParameter ("lfo1Sync")); sync != nullptr && sync->getIndex() == 1)
            return syncDivisionLabel (n);

    if (auto text = formatParameterValue (parameterId, x); text.isNotEmpty())
        return text;

    const auto own = parameter->getCurrentValueAsText();
    // Own text such as 1.5 is redrawn as x at two decimals; text with words or units is kept as
    // given.
    return isBareNumber (own) ? formatFixed (x, 2) : own;
}

int ValueChip::preferredWidth() const
{
    // For example, a 30-px label and a 40-px value give 30 + 16 + 40 + 2 = 88; no label and no
    // value give 10.
    int width = label.isEmpty() ? 8 : roleTextWidth (FontRole::Label, label) + 16;

    if (const auto text = displayText(); text.isNotEmpty())
        width += valueTextWidth (makeFont (FontRole::Value), text);

    return width + 2;
}

//==============================================================================
void ValueChip::setNormalisedInGesture (float normalised)
{
    // A NaN or infinite position is dropped before any gesture begins.
    if (parameter == nullptr || ! std::isfinite (normalised))
        return;

    setNormalisedInOneGesture (*parameter, normalised);
}

void ValueChip::toggle()
{
    if (parameter != nullptr && isBool())
        setNormalisedInGesture (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
}

void ValueChip::nudge (float delta)
{
    // Moves in normalised units, so a delta is the same share of any range.
    if (parameter != nullptr)
        setNormalisedInGesture (parameter->getValue() + delta);
}

void ValueChip::step (int delta)
{
    auto* choice = asChoice();

    if (choice == nullptr || choice->choices.isEmpty())
        return;

    const int current = choice->getIndex();
    // Clamped, not wrapped: stepping up on the last choice stays put and, being no change, writes
    // nothing.
    const int next = juce::jlimit (0, choice->choices.size() - 1, current + delta);

    if (next != current)
        setNormalisedInGesture (choice->convertTo0to1 ((float) next));
}

void ValueChip::setPlainValue (double plain)
{
    if (parameter != nullptr)
        setNormalisedInGesture (parameter->convertTo0to1 ((float) plain));
}

void ValueChip::endOpenDrag()
{
    if (! dragging)
        return;

    dragging = false;

    if (parameter != nullptr)
        parameter->endChangeGesture();
}

//==============================================================================
void ValueChip::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);

    // Hover and a pending drop both highlight the chip, and an active drag draws it pressed; the
    // chip itself is never drawn as on.
    paintChipBackground (g, bounds, hovered || dragOver, dragging, false, drawsFocused(), isEnabled());

    if (dragOver)
    {
        g.setColour (palette::accentWash);
        g.fillRoundedRectangle (bounds, 2.0f);
        g.setColour (palette::modulation);
        g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), 2.0f, 1.5f);
    }

    // The open editor covers the value area, so no text is drawn under it.
    if (editor == nullptr)
    {
        int valueX = 4;
        int valueWidth = juce::jmax (w - 8, 0);
        const int available = valueWidth;

        const auto text = displayText();
        const auto labelText = applyRoleCase (FontRole::Label, label);
        const int labelWidth = roleTextWidth (FontRole::Label, label);
        auto valueFont = makeFont (FontRole::Value);
        int textWidth = valueTextWidth (valueFont, text);

        // The label is drawn only if the value, an 8-px gap and the label all fit. Width 87 leaves
        // 79, so a 40-px value with a 30-px label (78) fits, but a 45-px value does not.
        if (labelText.isNotEmpty() && textWidth + 8 + labelWidth <= available)
        {
            const int labelArea = juce::jmin (labelWidth + 8, available);
            g.setFont (makeFont (FontRole::Label));
            g.setColour (palette::textSecondary);
            g.drawText (labelText, 4, 0, labelArea, h, juce::Justification::centredLeft, true);
            valueX = 4 + labelArea;
            valueWidth = available - labelArea;
        }
        else if (textWidth > available && text.isNotEmpty())
        {
            // Without the label, a value wider than the room shrinks its font half a unit per
            // pass, stopping at height 8 even if the text still clips.
            while (textWidth > available && valueFont.getHeight() > 8.0f)
            {
                valueFont.setHeight (juce::jlimit (0.1f, 10000.0f, valueFont.getHeight() - 0.5f));
                textWidth = valueTextWidth (valueFont, text);
            }
        }

        g.setFont (valueFont);
        g.setColour (isEnabled() ? palette::textPrimary : palette::textDisabled);
        g.drawText (text, valueX, 0, valueWidth, h, juce::Justification::centredLeft, true);
    }

    // A bar along the bottom in the source's colour marks the last successful modulation drop.
    if (lastDroppedTag.isNotEmpty())
    {
        g.setColour (lastDroppedColour);
        g.fillRect (2, h - 2, w - 4, 2);
    }
}

void ValueChip::resized()
{
    if (editor != nullptr)
        editor->setBounds (4, 2, juce::jmax (getWidth() - 8, 0), juce::jmax (getHeight() - 4, 0));
}

//==============================================================================
void ValueChip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ValueChip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ValueChip::mouseDown (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;

    if (e.mods.isAltDown())
    {
        // Alt-click writes the default in one gesture and starts no drag.
        setNormalisedInGesture (parameter->getDefaultValue());
    }
    else if (isBool())
    {
        grabKeyboardFocus();
        toggle();
    }
    else
    {
        grabKeyboardFocus();
        endOpenDrag(); // a press without a release in between
        dragging = true;
        dragStart = e.getPosition();
        // The drag is relative: the value at press plus the vertical travel, so the press alone
        // changes nothing.
        dragStartValue = normalisedValue();
        parameter->beginChangeGesture();
    }

    repaint();
}

void ValueChip::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || parameter == nullptr)
        return;

    const float pixelsForRange = e.mods.isShiftDown() ? 2000.0f : 200.0f;
    // Upward movement is positive: 200 px span the whole range, or 2000 with Shift. Moving 50 px
    // up from 0.2 gives 0.45, or 0.225 with Shift.
    const float value = dragStartValue + (float) (dragStart.y - e.getPosition().y) / pixelsForRange;
    // This runs inside the gesture opened on press, so each move writes directly without a gesture
    // of its own.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void ValueChip::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    endOpenDrag();
    repaint();
}

void ValueChip::mouseDoubleClick (const juce::MouseEvent&)
{
    if (parameter != nullptr)
        beginInlineEdit();
}

void ValueChip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    nudge (wheel.deltaY * 0.01f);
}

bool ValueChip::keyPressed (const juce::KeyPress& key)
{
    if (parameter == nullptr)
        return false;

    const int code = key.getKeyCode();

    // Space toggles a boolean; for any other type, space opens the text field, as return does.
    if (code == juce::KeyPress::spaceKey && isBool())
    {
        toggle();
        repaint();
        return true;
    }

    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
    {
        beginInlineEdit();
        return true;
    }

    int direction = 0;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1;
    else
        return false;

    // Choices move one index; anything else moves 1 % of the range, or 0.1 % with Shift.
    if (asChoice() != nullptr)
        step (direction);
    else
        nudge ((float) direction * (key.getModifiers().isShiftDown() ? 0.001f : 0.01f));

    repaint();
    return true;
}

void ValueChip::focusGained (FocusChangeType) { repaint(); }
void ValueChip::focusLost (FocusChangeType) { repaint(); }

//==============================================================================
void ValueChip::beginInlineEdit()
{
    // An editor already open is retired without committing, so at most one is ever open.
    retireEditor();

    auto field = std::make_unique<TextField>();
    auto* ed = field.get();
    editor = std::move (field);
    styleTextEditor (*ed, makeFont (FontRole::Value), palette::controlFill, palette::focus, palette::focus,
                     palette::textPrimary, palette::accent.withAlpha ((juce::uint8) 0x4C));
    ed->setBorder ({ 1, 4, 1, 4 });
    ed->setInputRestrictions (maxValueTextLength);
    // Shows the snapped plain value at four decimals, all selected so that typing replaces it.
    ed->setText (parameter != nullptr ? formatFixed (plainValue(), 4) : juce::String(), false);
    ed->selectAll();
    // Kept so that confirming untouched text writes nothing, even where four decimals would round
    // the value.
    editStartText = ed->getText();
    ed->setBounds (4, 2, juce::jmax (getWidth() - 8, 0), juce::jmax (getHeight() - 4, 0));

    // Each callback acts only while its own editor is the open one.
    ed->onReturnKey = [this, ed] { commitInlineEdit (ed); };
    ed->onFocusLost = [this, ed] { commitInlineEdit (ed); };
    ed->onEscapeKey = [this, ed] { cancelInlineEdit (ed); };
    // The window-level commit and cancel reuse the same callbacks, so their check against the open
    // editor applies there too.
    ed->commitOpenEdit = ed->onFocusLost;
    ed->cancelOpenEdit = ed->onEscapeKey;

    addAndMakeVisible (*ed);
    ed->grabKeyboardFocus();
    repaint();
}

void ValueChip::commitInlineEdit (juce::TextEditor* source)
{
    if (editor == nullptr || editor.get() != source)
        return;

    const auto text = editor->getText().trim();
    // Confirmed as it opened: nothing changes, whatever the text would read as.
    const bool edited = editor->getText() != editStartText;
    retireEditor();

    if (parameter != nullptr && edited)
    {
        const auto& range = parameter->getNormalisableRange();

        // Parsed against the range ends; a failed parse changes nothing, and the field is already
        // closed.
        if (const auto parsed = parseValueText (text, (double) range.start, (double) range.end); parsed.ok)
            setPlainValue (parsed.value);
    }

    repaint();
}

void ValueChip::cancelInlineEdit (juce::TextEditor* source)
{
    if (editor == nullptr || editor.get() != source)
        return;

    retireEditor();
    repaint();
}

void ValueChip::retireEditor()
{
    if (editor == nullptr)
        return;

    // Out of the member before anything else: taking it off the chip can move the keyboard
    // focus and so call its focus-loss callback, which then finds no open editor.
    auto* closing = editor.get();
    retiredEditors.push_back (std::move (editor));
    closing->setVisible (false);
    removeChildComponent (closing);

    // The callback that closed it may still be running: delete it once that has returned.
    juce::MessageManager::callAsync ([chip = juce::Component::SafePointer<ValueChip> (this)]
    {
        if (auto* c = chip.getComponent())
            c->retiredEditors.clear();
    });
}

//==============================================================================
bool ValueChip::isInterestedInDragSource (const SourceDetails& details)
{
    // Any non-empty string is accepted here; whether it names a source is left to the drop.
    return details.description.isString() && details.description.toString().isNotEmpty();
}

void ValueChip::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void ValueChip::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void ValueChip::itemDropped (const SourceDetails& details)
{
    dragOver = false;

    if (details.description.isString() && tree != nullptr)
    {
        const auto tag = details.description.toString();
        const int destination = matrix::destinationIndexForParam (parameterId);
        const int source = matrix::sourceIndexFromTag (tag);

        // A failed assignment clears the marker rather than keeping the previous drop's.
        if (matrix::assignModulation (*tree, source, destination))
        {
            lastDroppedTag = tag;
            lastDroppedColour = matrix::sourceColourForTag (tag);
        }
        else
        {
            lastDroppedTag.clear();
            lastDroppedColour = juce::Colours::transparentBlack;
        }
    }

    repaint();
}
} // namespace quarvex::ui::widgets
