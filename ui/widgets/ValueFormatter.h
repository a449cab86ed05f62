#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quarvex::ui
{

// The value text of a continuous parameter, given its id and a value in its plain
// units: unit, decimals, sign and special texts such as "−∞ dB". Negative numbers are
// written with U+2212. Returns the empty string for ids without a rule (choice and
// bool parameters among them) and for not-a-number values; the caller then falls back
// to a text of its own. Whole numbers round half to even; texts with decimals use a
// fixed number of them, an exact half rounding to even. Independent of the locale.
juce::String formatParameterValue (const juce::String& parameterId, double value);

// The number forms behind those texts, for controls that write their own texts.
// fixed: exactly `decimals` decimals; whole: no decimals; general: at most six
// significant digits, trailing zeros dropped, an exponent for very large or small
// numbers (as printf's %g). Rounding is to the nearest, an exact half to even.
// Negative numbers get U+2212, a negative that rounds to zero no sign; infinities
// are "∞" and "−∞", not-a-number the empty string. juce::String's own number
// constructor follows the global C++ locale, so it is not used for value texts.
juce::String formatFixed (double x, int decimals);
juce::String formatWhole (double x);
juce::String formatGeneral (double x);

// The text with every U+2212 minus written as an ASCII hyphen-minus, for texts that show
// negative numbers the way people type them ("-2 ct", "-6.0 st").
juce::String withAsciiMinus (const juce::String& text);

// A fraction in whole per cent (0.35 gives 35), rounded to the nearest, an exact half to
// even (0.125 gives 12): the one rounding of every per-cent text that is built from it, so
// that one amount reads the same wherever it shows.
int wholePerCent (double fraction);

// The decimal with the fewest significant digits (up to nine) that `settle` turns into
// `value`: what a control shows for a value that went through a coarser store on its way in.
// `settle` gives the value a control ends up holding when it is set to a candidate (a
// parameter keeps a float of its normalised position: typing 1000 into a cutoff knob leaves
// 999.999695, and 1000 is then the decimal that settles on it). The value itself when no
// such decimal settles on it exactly, and for infinities and not-a-number.
double shortestSettlingDecimal (double value, const std::function<double (double)>& settle);

// The label ("1/1" .. "1/32") of the tempo division that a normalised lfo1Rate
// position selects: the position clamped to 0..1, times 9, rounded with halves away
// from zero. Not-a-number reads as 0.
const char* syncDivisionLabel (float normalisedRate);

// The LFO rate knob's text for a plain rate value in Hz. Synced: the division label
// of the value's position in rateRange. Free: one decimal from 10 Hz up, two below,
// then " Hz".
juce::String lfoRateText (double rateHz, const juce::NormalisableRange<float>& rateRange, bool synced);

} // namespace quarvex::ui
