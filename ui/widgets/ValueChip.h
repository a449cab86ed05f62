#pragma once

#include "ui/widgets/ParameterRefreshListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quarvex::ui::widgets
{
// A compact chip-shaped field bound straight to one parameter of the processor's parameter
// tree: it reads the parameter when it paints and writes it with host notification, one
// change gesture per action. A bool parameter toggles on a click or Space; a choice parameter
// steps with the arrow keys; any parameter can be dragged vertically (200 px cover the range,
// 2000 with Shift), nudged with the wheel or the arrows, reset with Alt-click, or typed into
// after a double-click or Return. It shows an optional label and the value text, and accepts
// modulation sources dropped on it (text descriptions), marking itself with the source's
// colour when the assignment succeeds. Message thread only; its parameter listeners may be
// called on any thread and only flag a repaint for the display clock's next tick.
class ValueChip : public juce::Component,
                  public juce::DragAndDropTarget
{
public:
    ValueChip();
    ValueChip (juce::AudioProcessorValueTreeState& tree, const char* parameterId, const char* label);
    ~ValueChip() override;

    // Binds the chip to the parameter with this id (none when the tree has no such parameter).
    void bindParameter (juce::AudioProcessorValueTreeState& tree, const char* parameterId, const char* label);

    // The value text: upper-case choice, ON/OFF, the LFO division when lfo1Rate is synced,
    // the formatter's text, or the parameter's own text.
    juce::String displayText() const;

    // The width the cards give the chip: label and value text with their margins.
    int preferredWidth() const;

    // Opens the inline editor with the plain value, replacing an open one. It takes at most
    // maxValueTextLength characters; confirmed with the text it opened with, it changes nothing.
    void beginInlineEdit();

    bool isInlineEditorOpen() const noexcept { return editor != nullptr; }
    juce::TextEditor* getInlineEditor() const noexcept { return editor.get(); }

    // The tag of the last source dropped with success (empty when none) and its colour.
    const juce::String& getLastDroppedTag() const noexcept { return lastDroppedTag; }
    juce::Colour getLastDroppedColour() const noexcept { return lastDroppedColour; }

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

protected:
    // Whether the chip draws its focus outline: while it has the keyboard focus. (The gallery,
    // which cannot give a component focus without a window, shows the state through this.)
    virtual bool drawsFocused() const { return hasKeyboardFocus (false); }

private:
    bool isBool() const;
    juce::AudioParameterChoice* asChoice() const;
    float normalisedValue() const;
    double plainValue() const;

    void setNormalisedInGesture (float normalised);
    void toggle();
    void nudge (float delta);
    void step (int delta);
    void setPlainValue (double plain);
    void endOpenDrag();

    void commitInlineEdit (juce::TextEditor* source);
    void cancelInlineEdit (juce::TextEditor* source);
    void retireEditor();

    juce::AudioProcessorValueTreeState* tree = nullptr;
    juce::String parameterId;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String label;

    // The bound parameter's and, for the LFO rate, the sync switch's.
    std::vector<std::unique_ptr<ParameterRefreshListener>> listeners;

    std::unique_ptr<juce::TextEditor> editor;
    juce::String editStartText;   // what the open editor started with
    // Editors closed from inside their own callbacks, deleted once those have returned.
    std::vector<std::unique_ptr<juce::TextEditor>> retiredEditors;

    bool dragging = false, hovered = false, dragOver = false;
    juce::Point<int> dragStart;
    float dragStartValue = 0.0f;

    juce::String lastDroppedTag;
    juce::Colour lastDroppedColour { juce::Colours::transparentBlack };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueChip)
};
} // namespace quarvex::ui::widgets
