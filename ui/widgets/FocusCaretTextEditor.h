#pragma once

#include "ui/widgets/TextField.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::widgets
{
// A text field with a caret only while it has the keyboard focus. JUCE's caret blinks on a
// timer of its own for as long as it exists, focused or not, so a field that merely sits in
// the window would wake an idle editor a few times a second.
class FocusCaretTextEditor : public TextField
{
public:
    FocusCaretTextEditor();

    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusCaretTextEditor)
};
} // namespace quarvex::ui::widgets
