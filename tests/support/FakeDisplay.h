#pragma once

// A screen for programs that run without a display: JUCE lays out its alert windows on the
// screen they would show on, and has none to give them there.

#include <juce_gui_basics/juce_gui_basics.h>

namespace fakedisplay
{
// A main display of 1920 x 1200 at 96 dpi.
inline juce::Displays::Display screen()
{
    juce::Displays::Display display;
    display.totalArea = display.userArea = { 0, 0, 1920, 1200 };
    display.isMain = true;
    display.scale = 1.0;
    display.dpi = 96.0;
    return display;
}

// JUCE's list of displays, which it fills only from a display server.
inline juce::Array<juce::Displays::Display>& displayList()
{
    return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
}

// The screen as JUCE's only display while it lives.
class ScopedFakeDisplay
{
public:
    ScopedFakeDisplay() : previous (displayList()) { displayList() = { screen() }; }
    ~ScopedFakeDisplay() { displayList() = previous; }

private:
    juce::Array<juce::Displays::Display> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedFakeDisplay)
};
} // namespace fakedisplay
