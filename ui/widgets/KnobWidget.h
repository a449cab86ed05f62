#pragma once

#include "ui/widgets/ValueParser.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quarvex::ui::widgets
{
class SliderAttachment;

// The dial sizes of a size class: box (the dial square), track, cap and modulation-ring
// diameters. Size classes other than 0..3 take the row of class 1.
struct KnobGeometry
{
    int box, track, cap, ring;
};

struct KnobSize
{
    int width, height;
};

KnobGeometry knobSizeGeometry (int sizeClass);
KnobSize knobComponentSize (int sizeClass);

// The rotary control of the section cards: a slider that draws itself completely (track,
// value arc, cap and pointer, label and value text, and for modulated knobs a modulation
// ring with the slot's amount and a live dot). The knob knows no parameter, processor or
// matrix: the owner binds its value (attachToParameter, or attachSliderToParameter kept by
// the owner) and fills the callback slots; everything beyond the slider value goes through
// them. Right-click opens a context menu (reset, copy, paste, typed entry, plus what the
// callbacks and the menu extender add); double-click, Return or Space open an inline value
// editor (over the value row, or across the dial on a knob without one), which keeps the
// keyboard focus while it is open. Every value change the knob makes on its own (keys,
// Alt-click, menu items, typed values) is one change gesture; a drag is one gesture from
// press to release. Message thread only.
class KnobWidget : public juce::Slider,
                   public juce::DragAndDropTarget
{
public:
    KnobWidget (int sizeClass, bool bipolar, bool modulated);
    ~KnobWidget() override;

    // Binds the knob to the tree's parameter and keeps the attachment for the knob's life
    // (it goes before the slider, after any open drag has been ended, so that a knob
    // destroyed mid-drag closes its gesture). Returns false, and leaves the knob unbound
    // (the slider's own 0..10 range), for an id that names no parameter.
    bool attachToParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

    // The value text shown under the dial; an empty function restores defaultValueText.
    void setValueFormatter (std::function<juce::String (double)> formatter);
    static juce::String defaultValueText (double value); // two decimals, "-" when negative

    // How typed and pasted text becomes a value (given the text and the knob's minimum and
    // maximum), and the text the inline editor starts with. By default parseValueText and
    // defaultEditText; an owner whose value text the default cannot read back installs its
    // own pair. An empty function restores the default. The editor takes at most
    // maxValueTextLength characters, and confirming it with the text it opened with changes
    // nothing.
    using ValueReader = std::function<ParsedValue (const juce::String& text, double min, double max)>;
    void setValueReader (ValueReader reader);
    void setEditTextFormatter (std::function<juce::String (double)> formatter);
    static juce::String defaultEditText (double value); // six decimals, "-" when negative

    // The value the texts are made from (value row, editor, copy): the shortest decimal that
    // leaves the knob at its value when set into it, so a value typed as 1000 into a knob whose
    // parameter keeps 999.999695 shows as 1000 again. The knob's own value otherwise.
    double getShownValue();

    void setLabel (const juce::String& text); // also the accessible title
    const juce::String& getLabel() const noexcept { return label; }
    void setTooltipText (const juce::String& text); // tooltip and help text

    // Callback slots; each setter replaces what was installed before.
    void setMenuExtender (std::function<void (juce::PopupMenu&)> extender);
    void setOnSourceDropped (std::function<bool (int source)> callback);
    void setModulateFromCallbacks (juce::StringArray sourceNames, std::function<void (int source)> callback);
    void setModulationSummaryCallbacks (std::function<juce::String()> summary, std::function<void()> remove);
    void setModAmountCallbacks (std::function<float()> read, std::function<void()> begin,
                                std::function<void (float)> set, std::function<void()> end);
    void setOnMidiLearn (std::function<void()> callback);
    void setOnRevealInMatrix (std::function<void()> callback);

    void setModulatable();               // accept source drops from now on
    void setModulated (bool shouldShowRing);
    void setLiveModValue (double value); // clamped to 0..1
    void setMidiLearnArmed (bool armed); // pulses (33 ms timer) while on
    // A highlight for 1000 ms; when it runs out the knob repaints itself once (its timer runs
    // only while a flash lasts).
    void flash();

    // Draw the label and value rows (the owner that changes it repaints the knob).
    bool showText = true;

    bool isModulatable() const noexcept { return modulatable; }
    bool isModulated() const noexcept { return modulated; }
    bool isMidiLearnArmed() const noexcept { return midiLearnArmed; }
    double getLiveModValue() const noexcept { return liveModValue; }
    bool isPulsing() const noexcept;
    bool isFlashing() const noexcept { return flashing; }
    bool isFlashTimerRunning() const noexcept;
    float getPulsePhase() const noexcept { return pulsePhase; }
    void advancePulse(); // one tick of the pulse timer
    bool isRingDragging() const noexcept { return ringDragging; }
    bool isEditing() const noexcept { return inlineEditor != nullptr; }
    juce::TextEditor* getInlineEditor() const noexcept { return inlineEditor.get(); }

    // Context menu and value entry.
    juce::PopupMenu buildContextMenu();
    void showContextMenu();
    void handleContextMenuResult (int id);
    // What the shown menu reports its result to: does nothing once the knob is gone.
    std::function<void (int)> contextMenuCallback();

    void enterEditMode();
    void commitEdit (bool apply);
    void cancelEdit();

    // juce::Component
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // The modulation source a drag description names (a source's drag tag, an integer or a
    // text holding one), or 0 for none.
    static int sourceFromDescription (const juce::var& description);

protected:
    // Shows the built menu; the result goes to `onResult`. Asynchronous in the program.
    virtual void presentContextMenu (juce::PopupMenu menu, std::function<void (int)> onResult);

    // Whether the focus outline is drawn: while the knob has the keyboard focus.
    virtual bool showsFocusOutline() const { return hasKeyboardFocus (false); }

    // juce::Slider
    void startedDragging() override { valueDragging = true; }
    void stoppedDragging() override { valueDragging = false; }

private:
    // A timer that calls one of the knob's functions: the MIDI-learn pulse (33 ms, while armed)
    // and the end of a flash (once, while a flash lasts).
    class KnobTimer final : public juce::Timer
    {
    public:
        KnobTimer (KnobWidget& k, void (KnobWidget::*callbackToUse)()) : knob (k), callback (callbackToUse) {}
        void timerCallback() override { (knob.*callback)(); }

    private:
        KnobWidget& knob;
        void (KnobWidget::*callback)();
    };

    struct DialLayout
    {
        float s, cx, cy, x0, track, cap, ring;
        int textTop, textHeight;
    };

    DialLayout dialLayout() const;
    double referenceValue() const;
    void setValueAsGesture (double newValue);
    void closeEditor();
    void endOpenDrags();
    void endFlash();

    const int sizeClass;
    const bool bipolar;
    bool modulated;
    bool hovered = false, pressed = false, ringDragging = false, valueDragging = false;
    bool midiLearnArmed = false, modulatable = false, dragOver = false, flashing = false;
    juce::uint32 flashEnd = 0;
    float pulsePhase = 0.0f;
    float ringStartAmount = 0.0f;
    int ringStartY = 0;
    double liveModValue = 0.0;
    juce::String label;
    std::function<juce::String (double)> valueFormatter;
    ValueReader valueReader;
    std::function<juce::String (double)> editTextFormatter;

    std::function<void (juce::PopupMenu&)> menuExtender;
    std::function<bool (int)> onSourceDropped;
    juce::StringArray sourceNames;
    std::function<void (int)> onModulateFrom;
    std::function<juce::String()> summaryCallback;
    std::function<void()> removeModulationCallback;
    std::function<float()> readAmount;
    std::function<void()> beginAmount;
    std::function<void (float)> setAmount;
    std::function<void()> endAmount;
    std::function<void()> onMidiLearn;
    std::function<void()> onRevealInMatrix;

    KnobTimer pulseTimer { *this, &KnobWidget::advancePulse };
    KnobTimer flashTimer { *this, &KnobWidget::endFlash };
    std::unique_ptr<juce::TextEditor> inlineEditor;
    juce::String editStartText; // what the open editor started with
    std::unique_ptr<SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobWidget)
};
} // namespace quarvex::ui::widgets
