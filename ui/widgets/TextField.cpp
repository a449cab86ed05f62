/*
 * Keeps a registry of every live text field so a window can commit or cancel all open edits under
 * a component, and filters the field's scale chords and swallowed clicks. Each field enters the
 * registry on construction and leaves it on destruction. The static functions first snapshot the
 * matching fields as safe pointers, then call each field's commit or cancel callback through a
 * copy, so a callback that deletes fields leaves null entries that are skipped.
 */
#include "ui/widgets/TextField.h"

#include <algorithm>
#include <vector>

namespace quarvex::ui::widgets
{
namespace
{
// Every field that exists, in the order they were made. Message thread only.
std::vector<TextField*>& liveFields()
{
    static std::vector<TextField*> fields;
    return fields;
}

// The fields inside root that say how they end, held safely: ending one may delete others.
std::vector<juce::Component::SafePointer<TextField>> openFieldsIn (const juce::Component& root, const juce::Component* except,
                                                                   bool forCommit)
{
    std::vector<juce::Component::SafePointer<TextField>> found;

    for (auto* field : liveFields())
    {
        if (! root.isParentOf (field))
            continue;

        if (! (forCommit ? (bool) field->commitOpenEdit : (bool) field->cancelOpenEdit))
            continue;

        // Skips the field that is except, holds it, or whose parent is except, so a press on a
        // field or on its owning control is left to them.
        if (except != nullptr && (field->getParentComponent() == except || field == except || field->isParentOf (except)))
            continue;

        found.emplace_back (field);
    }

    return found;
}
} // namespace

ScaleChord scaleChordOf (const juce::KeyPress& key)
{
    if (! key.getModifiers().isCommandDown())
        return ScaleChord::none;

    const auto character = key.getTextCharacter();
    const auto code = key.getKeyCode();
    // Matches on either the typed character or the raw key code, so the chord is caught whichever
    // of the two the press carries.
    const auto is = [&] (juce::juce_wchar c) { return character == c || code == (int) c; };

    if (is ('+') || is ('='))
        return ScaleChord::up;

    if (is ('-') || is ('_'))
        return ScaleChord::down;

    if (is ('0'))
        return ScaleChord::reset;

    return ScaleChord::none;
}

TextField::TextField()
{
    liveFields().push_back (this);
}

TextField::~TextField()
{
    auto& fields = liveFields();
    fields.erase (std::remove (fields.begin(), fields.end(), this), fields.end());
}

void TextField::mouseDown (const juce::MouseEvent& e)
{
    // A press with a click count of 1 ends the swallowing; this line can only clear the flag, and
    // only takeClicksOfTheOpeningPress sets it again.
    swallowingOpeningClicks = swallowingOpeningClicks && e.getNumberOfClicks() > 1;

    if (! swallowingOpeningClicks)
        juce::TextEditor::mouseDown (e);
}

void TextField::mouseDrag (const juce::MouseEvent& e)
{
    if (! swallowingOpeningClicks)
        juce::TextEditor::mouseDrag (e);
}

void TextField::mouseUp (const juce::MouseEvent& e)
{
    if (! swallowingOpeningClicks)
        juce::TextEditor::mouseUp (e);
}

void TextField::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! swallowingOpeningClicks)
        juce::TextEditor::mouseDoubleClick (e);
}

bool TextField::keyPressed (const juce::KeyPress& key)
{
    // The chord is consumed with no action, so it neither types into the field nor passes on to
    // parent components.
    if (scaleChordOf (key) != ScaleChord::none)
        return true;

    return juce::TextEditor::keyPressed (key);
}

void TextField::commitOpenFields (const juce::Component& root, const juce::Component* except)
{
    for (auto& field : openFieldsIn (root, except, true))
    {
        // A copy: the call may delete the field, and the function with it.
        if (field != nullptr)
            if (auto commit = field->commitOpenEdit)
                commit();
    }
}

void TextField::cancelOpenFields (const juce::Component& root)
{
    for (auto& field : openFieldsIn (root, nullptr, false))
    {
        if (field != nullptr)
            if (auto cancel = field->cancelOpenEdit)
                cancel();
    }
}

bool TextField::hasOpenField (const juce::Component& root)
{
    return ! openFieldsIn (root, nullptr, true).empty();
}
} // namespace quarvex::ui::widgets
