#pragma once

#include "ui/widgets/AlertDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// Menus for parameters that have no control of their own: a card appends one submenu per
// parameter to a knob's context menu. A float parameter's submenu offers "Type value…" (a
// small prompt) and "Reset to default"; a choice parameter's submenu lists its choices with
// the current one ticked. Message thread only.
namespace quarvex::ui
{
using ValueTextFormatter = std::function<juce::String (double)>;

// The parameter's plain value through the formatter, or with two decimals without one;
// empty for a null parameter.
juce::String currentValueText (const juce::RangedAudioParameter* parameter, const ValueTextFormatter& formatter);

// The owner of one value prompt: a small dialog titled with the parameter's title, saying
// "Enter value", with a text field holding the current value (selected, with the keyboard
// focus once the dialog is on the screen) and the buttons "OK" (Return) and "Cancel" (Escape).
// OK reads the text like every typed value (parseValueText within the parameter's range) and
// sets the parameter inside one change gesture; a text that does not read as a number changes
// nothing. The prompt is one of the dialogs of the window that holds the owner component
// (DialogHost): it waits its turn with the window's other dialogs and wears the window's
// look-and-feel; an owner in no such window opens nothing. Opening another replaces it, and
// destroying the prompt (with its card, or with the window) closes it without applying. The
// parameter must outlive the prompt (the processor's parameters outlive the editor).
class ValuePrompt
{
public:
    explicit ValuePrompt (juce::Component& owner);
    ~ValuePrompt();

    // Asks for the parameter's value (nothing for null), replacing a prompt that is open. OK on
    // the text it opened with changes nothing: that text is rounded to what it shows.
    void open (juce::RangedAudioParameter* parameter, const juce::String& title, ValueTextFormatter formatter);

    // From open until it has been answered or closed.
    bool isOpen() const noexcept { return ticket != 0; }

    // Closes an open prompt without applying anything.
    void dismiss();

    // Closes every open prompt whose owner is `root` or inside it (the sound it was opened
    // for has been replaced).
    static void dismissOpenPrompts (const juce::Component& root);

    // Sets the parameter to the value the text reads as, inside one change gesture; returns
    // false and changes nothing when the text is refused.
    static bool applyValueText (juce::RangedAudioParameter& parameter, const juce::String& text);

private:
    void finish (const std::optional<juce::String>& text);

    juce::Component& owner;
    juce::WeakReference<AlertDialogs> dialogs;
    DialogQueue::Ticket ticket = 0;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String openingText;   // what the field showed when the prompt opened

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValuePrompt)
    JUCE_DECLARE_NON_COPYABLE (ValuePrompt)
};

namespace hidden
{
// Appends a submenu "title  ·  value" with "Type value…" (opens the owner's prompt; does
// nothing once the owner is gone) and "Reset to default". Nothing for an unknown id.
void addFloatSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                      const juce::String& parameterId, const juce::String& title,
                      ValueTextFormatter formatter, ValuePrompt& prompt);

// Appends a submenu "title  ·  current choice" listing the choices, the current one ticked;
// choosing one sets it inside one change gesture. Nothing for an unknown id or a parameter
// that is not a choice.
void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                       const juce::String& parameterId, const juce::String& title);

// Opens the owner's prompt for the parameter; nothing for null.
void promptForFloatValue (ValuePrompt& prompt, juce::RangedAudioParameter* parameter,
                          const juce::String& title, ValueTextFormatter formatter);
} // namespace hidden
} // namespace quarvex::ui
