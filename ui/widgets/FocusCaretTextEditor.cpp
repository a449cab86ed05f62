/*
 * Shows the caret only while the field has the keyboard focus: it is hidden at construction, shown
 * before the base class handles a focus gain, and hidden again after the base class handles a
 * focus loss.
 */
#include "ui/widgets/FocusCaretTextEditor.h"

namespace quarvex::ui::widgets
{
FocusCaretTextEditor::FocusCaretTextEditor()
{
    setCaretVisible (false);
}

void FocusCaretTextEditor::focusGained (FocusChangeType cause)
{
    setCaretVisible (true);
    TextField::focusGained (cause);
}

void FocusCaretTextEditor::focusLost (FocusChangeType cause)
{
    TextField::focusLost (cause);
    setCaretVisible (false);
}
} // namespace quarvex::ui::widgets
