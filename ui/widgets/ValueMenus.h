#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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
// "Enter value", with a text field pre-filled with the current value and the buttons "OK"
// (Return) and "Cancel" (Escape). OK reads the text like every typed value (parseValueText
// within the parameter's range) and sets the parameter inside one change gesture; a text
// that does not read as a number changes nothing. The prompt runs asynchronously and is
// owned here: opening another replaces it, and destroying the owner (a card or the editor)
// dismisses it without applying. The parameter must outlive the owner (the processor's
// parameters outlive the editor).
class ValuePrompt
{
public:
    ValuePrompt();
    virtual ~ValuePrompt();

    // Opens the prompt for the parameter (nothing for null), replacing an open one.
    void open (juce::RangedAudioParameter* parameter, const juce::String& title, ValueTextFormatter formatter);

    bool isOpen() const noexcept { return window != nullptr; }

    // Closes an open prompt without applying anything.
    void dismiss();

    // The open prompt's window and its "value" text field; null when closed.
    juce::Component* getWindow() const noexcept { return window.get(); }
    juce::TextEditor* getValueEditor() const;

    // Sets the parameter to the value the text reads as, inside one change gesture; returns
    // false and changes nothing when the text is refused.
    static bool applyValueText (juce::RangedAudioParameter& parameter, const juce::String& text);

protected:
    // Builds the window that the prompt shows: a child text editor named "value" holding
    // `text`, and buttons that end its modal state with 1 (apply) or 0 (cancel). The
    // default is a juce::AlertWindow; tests put a window of their own in its place.
    virtual std::unique_ptr<juce::Component> createWindow (const juce::String& title, const juce::String& text);

private:
    void finish (int result);

    std::unique_ptr<juce::Component> window;
    juce::RangedAudioParameter* parameter = nullptr;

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
