#pragma once

#include "ui/widgets/AlertDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quarvex::ui
{
// A window that owns the dialogs of everything inside it (the editor): a control deep in it
// asks and tells the user through them, so that its questions wait their turn with the
// window's others and wear the window's look-and-feel.
class DialogHost
{
public:
    virtual ~DialogHost();

    virtual AlertDialogs& getAlertDialogs() = 0;

    // The dialogs of the nearest host that holds the component (or is the component); null when
    // it sits in none.
    static AlertDialogs* dialogsFor (juce::Component& component);
};
} // namespace quarvex::ui
