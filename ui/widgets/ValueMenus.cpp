/*
 * Builds context-menu submenus for parameters without a control of their own, and runs the
 * typed-value prompt behind them. Each ValuePrompt adds itself to a static list when constructed
 * and removes itself when destroyed, so dismissOpenPrompts can reach every prompt under a
 * component. open asks the owner window's dialog host for a text and keeps the returned ticket.
 * Its callback holds only a weak reference, so an answer that arrives after the prompt is gone
 * does nothing. finish clears the prompt's state first, then hands the text to applyValueText,
 * which parses it, clamps it to the range and sets the parameter in one gesture.
 */
#include "ui/widgets/ValueMenus.h"

#include "ui/widgets/DialogHost.h"
#include "ui/widgets/ParameterAttachment.h"
#include "ui/widgets/ValueFormatter.h"
#include "ui/widgets/ValueParser.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quarvex::ui
{
namespace
{
// Two spaces, U+00B7 MIDDLE DOT, two spaces.
juce::String parentItemText (const juce::String& title, const juce::String& value)
{
    return title + juce::String::fromUTF8 ("  \xc2\xb7  ") + value;
}

// Every prompt that exists. Message thread only.
std::vector<ValuePrompt*>& livePrompts()
{
    static std::vector<ValuePrompt*> prompts;
    return prompts;
}
} // namespace

juce::String currentValueText (const juce::RangedAudioParameter* parameter, const ValueTextFormatter& formatter)
{
    if (parameter == nullptr)
        return {};

    // getValue is normalised, so it is mapped back to plain units first; without a formatter a
    // plain 440 reads "440.00".
    const auto plain = (double) parameter->convertFrom0to1 (parameter->getValue());
    return formatter ? formatter (plain) : formatFixed (plain, 2);
}

//==============================================================================
ValuePrompt::ValuePrompt (juce::Component& ownerComponent) : owner (ownerComponent)
{
    livePrompts().push_back (this);
}

ValuePrompt::~ValuePrompt()
{
    auto& prompts = livePrompts();
    // Removed before dismiss so the list never keeps a pointer to a destroyed prompt.
    prompts.erase (std::remove (prompts.begin(), prompts.end(), this), prompts.end());
    dismiss();
}

void ValuePrompt::dismissOpenPrompts (const juce::Component& root)
{
    // Dismissing closes a window and runs nothing of the prompt's: the list stays as it is.
    for (auto* prompt : livePrompts())
        if (prompt->isOpen() && (&prompt->owner == &root || root.isParentOf (&prompt->owner)))
            prompt->dismiss();
}

void ValuePrompt::open (juce::RangedAudioParameter* parameterToEdit, const juce::String& title, ValueTextFormatter formatter)
{
    if (parameterToEdit == nullptr)
        return;

    // Closes any prompt already open and drops its ticket, so the owner never waits on two
    // answers.
    dismiss();
    dialogs = DialogHost::dialogsFor (owner);

    if (dialogs == nullptr)
        return;

    parameter = parameterToEdit;
    // Kept so finish can tell an unchanged OK from an edit: applying the rounded text it showed
    // would move the value onto the rounded one.
    openingText = currentValueText (parameter, formatter);
    ticket = dialogs->askForText ({ title, "Enter value", {}, openingText, "OK" },
                                  [self = juce::WeakReference<ValuePrompt> (this)] (std::optional<juce::String> text)
                                  {
                                      if (self != nullptr)
                                          self->finish (text);
                                  });
}

void ValuePrompt::dismiss()
{
    // The weak reference is null once the dialog host is gone, and then there is nothing to close.
    if (auto* open = dialogs.get())
        open->close (ticket);

    ticket = 0;
    parameter = nullptr;
}

void ValuePrompt::finish (const std::optional<juce::String>& text)
{
    // Taking the parameter and clearing the ticket before applying leaves the prompt closed even
    // if applying fails, and makes a second answer find no target.
    auto* target = std::exchange (parameter, nullptr);
    ticket = 0;

    // An empty optional is a cancel.
    if (text.has_value() && target != nullptr && *text != openingText)
        applyValueText (*target, *text);
}

bool ValuePrompt::applyValueText (juce::RangedAudioParameter& target, const juce::String& text)
{
    const auto& range = target.getNormalisableRange();
    const auto parsed = parseValueText (text.trim(), (double) range.start, (double) range.end);

    if (! parsed.ok || ! std::isfinite (parsed.value))
        return false;

    const auto normalised = target.convertTo0to1 ((float) parsed.value);

    // The range mapping can still give a non-finite position; such a text is refused before any
    // gesture begins.
    if (! std::isfinite (normalised))
        return false;

    widgets::setNormalisedInOneGesture (target, normalised);
    return true;
}

//==============================================================================
namespace hidden
{
void addFloatSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                      const juce::String& parameterId, const juce::String& title,
                      ValueTextFormatter formatter, ValuePrompt& prompt)
{
    auto* parameter = tree.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    juce::PopupMenu submenu;
    juce::WeakReference<ValuePrompt> owner (&prompt);

    // Captures the prompt weakly, so choosing the item after the card is gone opens nothing.
    submenu.addItem (juce::String::fromUTF8 ("Type value\xe2\x80\xa6"), [owner, parameter, title, formatter]
    {
        if (auto* p = owner.get())
            promptForFloatValue (*p, parameter, title, formatter);
    });

    // getDefaultValue is already normalised, so it goes straight into the gesture.
    submenu.addItem ("Reset to default", [parameter] { widgets::setNormalisedInOneGesture (*parameter, parameter->getDefaultValue()); });

    menu.addSubMenu (parentItemText (title, currentValueText (parameter, formatter)), submenu);
}

void addChoiceSubmenu (juce::PopupMenu& menu, juce::AudioProcessorValueTreeState& tree,
                       const juce::String& parameterId, const juce::String& title)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (parameterId));

    if (choice == nullptr)
        return;

    const int n = choice->choices.size();
    const int current = choice->getIndex();
    juce::PopupMenu submenu;

    for (int i = 0; i < n; ++i)
    {
        juce::PopupMenu::Item item (choice->choices[i]);
        item.setEnabled (true).setTicked (i == current);
        // Index i maps to i / (n - 1): with four choices, index 2 sets 0.667. With fewer than two
        // choices the divisor would be zero, so nothing is set.
        item.setAction ([choice, i, n]
        {
            if (n >= 2)
                widgets::setNormalisedInOneGesture (*choice, (float) i / (float) (n - 1));
        });
        submenu.addItem (std::move (item));
    }

    menu.addSubMenu (parentItemText (title, choice->choices[current]), submenu);
}

void promptForFloatValue (ValuePrompt& prompt, juce::RangedAudioParameter* parameter,
                          const juce::String& title, ValueTextFormatter formatter)
{
    prompt.open (parameter, title, std::move (formatter));
}
} // namespace hidden
} // namespace quarvex::ui
