#pragma once

#include "ui/matrix/BipolarBar.h"
#include "ui/widgets/SegCell.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quarvex::ui::widgets
{
// One line of the matrix panel: the slot number, a dot while the slot has a source, the source
// button, the destination box, the amount bar, the LIN/EXP curve cells and a clear button.
// The row knows no parameter: its owner binds the controls, sets what it shows and hears its
// clicks through the controls' callbacks, onClear and onHover. Built 680 x 60.
class RoutingRow : public juce::Component
{
public:
    RoutingRow();
    ~RoutingRow() override;

    // Fired by the clear button.
    std::function<void()> onClear;
    // Fired on every mouse entry and move over the row or any control in it.
    std::function<void()> onHover;

private:
    int slotNumber = 1;
    bool active = false;
    bool empty = true;
    float amount = 0.0f;

public:
    juce::TextButton sourceButton;
    juce::ComboBox destinationBox;
    BipolarBar amountBar;
    SegCell linCell { "LIN" };
    SegCell expCell { "EXP" };
    juce::TextButton clearButton;

    // Passes mouse entries and moves over the row and its controls to onHover.
    class HoverRelay final : public juce::MouseListener
    {
    public:
        explicit HoverRelay (RoutingRow& rowToNotify) : row (rowToNotify) {}
        void mouseEnter (const juce::MouseEvent&) override { notify(); }
        void mouseMove (const juce::MouseEvent&) override { notify(); }

    private:
        void notify() const
        {
            if (row.onHover)
                row.onHover();
        }

        RoutingRow& row;
    };

    // The relay as registered on the row (nested children included).
    juce::MouseListener& getHoverRelay() noexcept { return hoverRelay; }

    void setSlotNumber (int number);
    int getSlotNumber() const noexcept { return slotNumber; }

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    // An empty row (its slot has no source) hides the source button and the amount bar and
    // shows "--" in the destination box, without telling the box's listeners.
    void setEmpty (bool shouldBeEmpty);
    bool isEmpty() const noexcept { return empty; }

    void setAmount (float newAmount); // clamped to -1..1; also shown by the bar
    float getAmount() const noexcept { return amount; }

    void setSourceText (const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    HoverRelay hoverRelay { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingRow)
};
} // namespace quarvex::ui::widgets
