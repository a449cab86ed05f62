// The knob in its states at the three card widths (52, 56 and 64 px), plus a bipolar row.

#include "Gallery.h"

#include "support/UiTestSupport.h"
#include "ui/widgets/KnobWidget.h"
#include "ui/widgets/ValueFormatter.h"

namespace
{
using quarvex::ui::widgets::KnobWidget;

// A knob whose focus outline can be shown without a window holding the keyboard focus.
class GalleryKnob final : public KnobWidget
{
public:
    using KnobWidget::KnobWidget;
    // Off by default, so among the states only "focused" draws the outline.
    bool focusOutline = false;

protected:
    bool showsFocusOutline() const override { return focusOutline; }
};

// One column of a knob section: a caption and the changes that turn the common setup into that
// state.
struct State
{
    const char* name;
    std::function<void (GalleryKnob&)> apply;
};

// Sends only a mouse-down with no matching mouse-up, so the knob is drawn while still held. The
// down position equals the event position, so the press has not moved.
void pressAt (KnobWidget& knob, juce::Point<float> at)
{
    knob.mouseDown (uitest::mouseEvent (knob, at, uitest::leftButton, 1, false, at));
}

// The point where the press lands: horizontally the knob's middle, vertically half the dial box of
// its size class. A knob 56 wide is pressed at x = 28 whatever its height.
juce::Point<float> dialCentre (KnobWidget& knob, int sizeClass)
{
    return { (float) knob.getWidth() / 2.0f, (float) quarvex::ui::widgets::knobSizeGeometry (sizeClass).box / 2.0f };
}

// Builds a fresh list for each size class because the "pressed" and "ring drag" states capture the
// size class to find the dial.
std::vector<State> states (int sizeClass)
{
    const auto hover = [] (GalleryKnob& k) { k.mouseEnter (uitest::mouseEvent (k, { 10.0f, 10.0f }, {})); };
    // A fixed getter shared by the two modulated states. The other three callbacks passed with it
    // do nothing, so the knob reads 0.45 and gestures change nothing.
    const auto amount = [] { return 0.45f; };

    return {
        { "normal", [] (GalleryKnob&) {} },
        { "at default", [] (GalleryKnob& k) { k.setValue (0.25, juce::dontSendNotification); } },
        { "hover", hover },
        { "pressed", [sizeClass] (GalleryKnob& k) { pressAt (k, dialCentre (k, sizeClass)); } },
        { "disabled", [] (GalleryKnob& k) { k.setEnabled (false); } },
        { "focused", [] (GalleryKnob& k) { k.focusOutline = true; } },
        { "modulated", [amount] (GalleryKnob& k)
          {
              k.setModulated (true);
              k.setModAmountCallbacks (amount, [] {}, [] (float) {}, [] {});
              k.setLiveModValue (0.8);
          } },
        { "ring drag", [amount, sizeClass] (GalleryKnob& k)
          {
              k.setModulated (true);
              k.setModAmountCallbacks (amount, [] {}, [] (float) {}, [] {});
              k.setLiveModValue (0.8);
              const auto c = dialCentre (k, sizeClass);
              // Presses half the geometry's ring measure above the dial centre. The offset is
              // negative because JUCE's y axis points down.
              pressAt (k, c.translated (0.0f, -(float) quarvex::ui::widgets::knobSizeGeometry (sizeClass).ring / 2.0f));
          } },
        { "drop hover", [] (GalleryKnob& k)
          {
              k.setModulatable();
              juce::Component source;
              // A drag-enter whose description is the var 5, whose source is a local component and
              // whose position is left empty. setModulatable is called before it.
              k.itemDragEnter ({ 5, &source, {} });
          } },
        { "learn, dim", [] (GalleryKnob& k) { k.setMidiLearnArmed (true); for (int i = 0; i < 23; ++i) k.advancePulse(); } },
        { "learn, bright", [] (GalleryKnob& k) { k.setMidiLearnArmed (true); for (int i = 0; i < 8; ++i) k.advancePulse(); } },
        { "flash", [] (GalleryKnob& k) { k.flash(); } },
        { "editing", [] (GalleryKnob& k) { k.enterEditMode(); } },
        { "no text", [] (GalleryKnob& k) { k.showText = false; } },
    };
}

// The bool exists only so that the sheet is registered during static initialisation.
const bool knobs = gallery::addSheet ("knobs", []
{
    gallery::Sheet sheet;
    sheet.maxWidth = 1200;

    struct Width { int sizeClass; const char* title; const char* label; };
    for (const auto& w : { Width { 0, "Knob 52 px (class 0)", "Reso" }, Width { 1, "Knob 56 px (class 1)", "Cutoff" },
                           Width { 2, "Knob 64 px (class 2)", "Env amount long" } })
    {
        auto& section = sheet.section (w.title);

        for (const auto& s : states (w.sizeClass))
        {
            // Each knob gets the common setup below, and the state's changes run last so they
            // override it. The lambda copies w and s because the vector returned by states() is a
            // temporary that is gone once the loop ends.
            section.add (s.name, gallery::component (std::make_shared<GalleryKnob> (w.sizeClass, false, false),
                                                     std::function<void (GalleryKnob&)> ([w, s] (GalleryKnob& k)
            {
                k.setRange (0.0, 1.0);
                // The double-click value 0.25 equals the value set by the "at default" state, so
                // that state shows the knob resting on its default.
                k.setDoubleClickReturnValue (true, 0.25);
                k.setValue (0.62, juce::dontSendNotification);
                k.setLabel (w.label);
                // Shows the 0 to 1 value as a whole percentage: 0.62 is formatted from 62.0,
                // followed by " %".
                k.setValueFormatter ([] (double v) { return quarvex::ui::formatWhole (v * 100.0) + " %"; });
                s.apply (k);
            })));
        }
    }

    auto& bipolar = sheet.section ("Bipolar 56 px");
    for (const auto& [caption, value, modulated] : { std::tuple<const char*, double, bool> { "centre", 0.0, false },
                                                     std::tuple<const char*, double, bool> { "negative", -20.0, false },
                                                     std::tuple<const char*, double, bool> { "positive", 36.0, false },
                                                     std::tuple<const char*, double, bool> { "minimum", -48.0, false },
                                                     std::tuple<const char*, double, bool> { "modulated", 12.0, true } })
    {
        // Unlike the knobs in the other sections, these pass true as the second constructor
        // argument, and all five use size class 1. Structured bindings can't be captured by a
        // C++17 lambda, so value and modulated are copied into init-captures.
        bipolar.add (caption, gallery::component (std::make_shared<GalleryKnob> (1, true, false),
                                                  std::function<void (GalleryKnob&)> ([value = value, modulated = modulated] (GalleryKnob& k)
        {
            // The range runs from -48 to 48 with a double-click value of 0, so "centre" sits on
            // the default and "minimum" on the lower end of the range.
            k.setRange (-48.0, 48.0);
            k.setDoubleClickReturnValue (true, 0.0);
            k.setValue (value, juce::dontSendNotification);
            k.setLabel ("Env amt");
            k.setValueFormatter ([] (double v) { return quarvex::ui::formatFixed (v, 1) + " st"; });

            if (modulated)
            {
                k.setModulated (true);
                // Unlike the 0.45 used in the state rows, this getter returns a negative amount,
                // -0.6, together with a live value of 0.3.
                k.setModAmountCallbacks ([] { return -0.6f; }, [] {}, [] (float) {}, [] {});
                k.setLiveModValue (0.3);
            }
        })));
    }

    auto& large = sheet.section ("Large 96 px (class 3)");
    // The class 3 knob gets only a range, a value and a label: no double-click value and no
    // formatter.
    large.add ("normal", gallery::component (std::make_shared<GalleryKnob> (3, false, false),
                                             std::function<void (GalleryKnob&)> ([] (GalleryKnob& k)
    {
        k.setRange (0.0, 1.0);
        k.setValue (0.4, juce::dontSendNotification);
        k.setLabel ("Glide");
    })));
    return sheet;
});
} // namespace
