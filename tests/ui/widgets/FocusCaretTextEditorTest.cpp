#include "ui/widgets/FocusCaretTextEditor.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

using quarvex::ui::widgets::FocusCaretTextEditor;

namespace
{
// The blinking caret runs a timer of its own as long as it exists.
bool hasCaret (juce::Component& component)
{
    if (dynamic_cast<juce::CaretComponent*> (&component) != nullptr)
        return true;

    for (auto* child : component.getChildren())
        if (hasCaret (*child))
            return true;

    return false;
}
} // namespace

TEST (FocusCaretTextEditor, HasABlinkingCaretOnlyWhileFocused)
{
    FocusCaretTextEditor field;
    field.setBounds (0, 0, 200, 30);
    field.setText ("bass");
    EXPECT_FALSE (hasCaret (field));

    field.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (hasCaret (field));

    field.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (hasCaret (field));

    // Typing still works when focused again.
    field.focusGained (juce::Component::focusChangedByTabKey);
    field.moveCaretToEnd();
    field.insertTextAtCaret (" one");
    EXPECT_EQ (field.getText(), "bass one");
}
