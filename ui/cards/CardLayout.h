#pragma once

#include "ui/lookandfeel/FontRoles.h"
#include "ui/lookandfeel/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <initializer_list>

// What the section cards share: the margin around their content, slices cut from the top of
// the content area, centred boxes, and the title and caption texts. All arithmetic is on
// whole pixels; halves are integer divisions that truncate toward zero. Message thread only.
namespace quarvex::ui::widgets
{
// Pixels between a card's edge and its content: 12 for the cards, 8 for the narrow detune bar.
constexpr int cardMargin = 12;
constexpr int narrowCardMargin = 8;

// The card's content area: its local bounds less `margin` on every side, never negative in
// width or height.
juce::Rectangle<int> cardContentArea (juce::Rectangle<int> localBounds, int margin = cardMargin);

// Cuts slices off the top of an area, each at most what remains of it.
class CardSlicer
{
public:
    explicit CardSlicer (juce::Rectangle<int> area) : rest (area) {}

    // The next `height` pixels (fewer when less remains, none for a negative height).
    juce::Rectangle<int> slice (int height);

    // Skips `height` pixels in the same way.
    void gap (int height) { slice (height); }

    // What has not been cut yet.
    juce::Rectangle<int> remaining() const noexcept { return rest; }

private:
    juce::Rectangle<int> rest;
};

// A box of `width` x `height` centred in the area, (area size - box size) / 2 from its
// top-left corner; it may stick out of an area smaller than itself.
juce::Rectangle<int> centredBox (juce::Rectangle<int> area, int width, int height);

// Text in a font role (in the role's case) within the area, with an ellipsis when it does
// not fit.
void paintCardText (juce::Graphics& g, FontRole role, const juce::String& text, juce::Rectangle<int> area,
                    juce::Colour colour, juce::Justification justification);

// A card's title: Heading role, vertically centred in the area.
void paintCardTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area,
                     juce::Justification justification = juce::Justification::centredLeft,
                     juce::Colour colour = palette::textSecondary);

// A section with an enable parameter (filter, drive) dims its controls to this opacity while it
// is off; they stay usable.
constexpr float bypassedAlpha = 0.4f;

// Whether the section is on, from its enable parameter's raw value (on when it has none).
bool sectionEnabled (const std::atomic<float>* enabledValue) noexcept;

// Full opacity for every control when the section is on, `bypassedAlpha` when it is off;
// null entries (controls a card may lack) are skipped.
void dimWhenBypassed (bool enabled, std::initializer_list<juce::Component*> controls);
} // namespace quarvex::ui::widgets
