#pragma once

// Shared by the tests of the oscillator card, the filter panel, the LFO card and the synth
// canvas: what a knob paints as its value text, and whether its label and value rows show.

#include "CardTestSupport.h"

#include "ui/widgets/KnobWidget.h"

namespace cardtest
{
// Whether the knob paints `expected` as its value text: the same pixels as a knob of the same
// kind, size, range, value and label whose formatter returns `expected`. The knob is left as
// it was.
inline bool paintsValueText (KnobWidget& knob, int sizeClass, bool bipolar, const juce::String& expected)
{
    KnobWidget reference (sizeClass, bipolar, false);
    reference.setNormalisableRange ({ knob.getMinimum(), knob.getMaximum(),
                                      [&knob] (double, double, double p) { return knob.proportionOfLengthToValue (p); },
                                      [&knob] (double, double, double v) { return knob.valueToProportionOfLength (v); } });
    reference.setDoubleClickReturnValue (true, knob.getDoubleClickReturnValue());
    reference.setValue (knob.getValue(), juce::dontSendNotification);
    reference.setLabel (knob.getLabel());
    reference.setValueFormatter ([expected] (double) { return expected; });
    reference.setBounds (knob.getLocalBounds());

    const auto shown = uitest::paintComponent (knob);
    const auto wanted = uitest::paintComponent (reference);

    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            if (shown.getPixelAt (x, y) != wanted.getPixelAt (x, y))
                return false;

    return true;
}

// The bands of rows (top, bottom) in which the knob paints its texts: the rows that change
// when its texts are left out, grouped where no blank row parts them.
inline std::vector<juce::Range<int>> textBands (KnobWidget& knob)
{
    const auto withText = uitest::paintComponent (knob);
    const bool shown = knob.showText;
    knob.showText = false;
    const auto without = uitest::paintComponent (knob);
    knob.showText = shown;

    std::vector<juce::Range<int>> bands;

    for (int y = 0; y < withText.getHeight(); ++y)
    {
        bool differs = false;

        for (int x = 0; x < withText.getWidth() && ! differs; ++x)
            differs = withText.getPixelAt (x, y) != without.getPixelAt (x, y);

        if (! differs)
            continue;

        if (! bands.empty() && bands.back().getEnd() == y)
            bands.back().setEnd (y + 1);
        else
            bands.push_back ({ y, y + 1 });
    }

    return bands;
}
} // namespace cardtest
