#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui::views
{
// The keys of a focused browser button other than LOAD: Space presses it; Return is left to
// the browser, where it loads the selected preset whichever button last took a click.
inline bool browserButtonKeyPressed (juce::Button& button, const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        if (button.isEnabled())
            button.triggerClick();

        return true;
    }

    return false;
}
} // namespace quarvex::ui::views
