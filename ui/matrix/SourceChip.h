#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarvex::ui::widgets
{
// A tile that stands for one modulation source. Dragging it (inside a drag-and-drop
// container) carries its drag tag to a knob or value chip, which assign the source; a click
// without movement, Return or Space opens a menu of fourteen destinations that assigns the
// source directly (only once a parameter tree is set). Drawn in the source's colour.
// Built 156 x 44. Message thread only.
class SourceChip : public juce::Component
{
public:
    SourceChip (const juce::String& tag, const juce::String& label);
    ~SourceChip() override;

    // The source's drag tag ("lfo1", ...): the description of the drags the chip starts.
    const juce::String tag;
    // The visible label, also the accessible title and part of the menu heading.
    const juce::String label;

    // The tree the menu assigns in (not owned; null: no menu).
    void setValueTreeState (juce::AudioProcessorValueTreeState* state);

    juce::Colour getColour() const noexcept { return colour; }

    // The assignment menu: a heading and one item per entry of assignMenuDestinations.
    juce::PopupMenu buildAssignMenu() const;

    struct MenuDestination
    {
        int menuId;
        const char* text;
        int destination;
    };

    // The menu's items in menu order: ids 101..114, texts, destination indices.
    static const MenuDestination assignMenuDestinations[14];

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

protected:
    // Starts the drag in the container: the tag as description, the chip as source, a snapshot
    // of the chip as image, not beyond the program's windows.
    virtual void startDrag (juce::DragAndDropContainer& container, const juce::MouseEvent& e);

    // Shows the menu at the chip; the chosen item id (0 when dismissed) goes to `onResult`.
    // Asynchronous in the program.
    virtual void presentAssignMenu (juce::PopupMenu menu, std::function<void (int)> onResult);

    // Whether the focus outline is drawn: while the chip has the keyboard focus.
    virtual bool drawsFocused() const { return hasKeyboardFocus (false); }

private:
    void showAssignMenu();
    void assignFromMenu (int menuId);

    const juce::Colour colour;
    juce::AudioProcessorValueTreeState* valueTreeState = nullptr;
    bool hover = false, pressed = false, dragStarted = false;
    // Whether the pointer has moved since the press: a press held still, however long, is a click.
    bool movedSincePress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceChip)
};
} // namespace quarvex::ui::widgets
