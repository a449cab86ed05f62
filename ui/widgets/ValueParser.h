#pragma once

#include <juce_core/juce_core.h>

namespace quarvex::ui
{

// The longest text a value is read from, in characters, spaces included; the typed-value
// fields take no more than this.
inline constexpr int maxValueTextLength = 256;

// The outcome of reading a typed value. When ok is false the text was refused and
// value means nothing.
struct ParsedValue
{
    double value = 0.0;
    bool ok = false;
};

// Reads a value the way the interface writes it: a number with an optional unit
// (kHz, Hz, ms, s, sec, secs, dB, cents, ¢), a "k" for thousands, a per-cent figure
// (scaled by 0.01 only when min..max lies within -1..1) and the minus sign U+2212.
// Inner spaces are ignored, case does not matter and anything after the number is
// ignored. Accepted values are clamped into min..max (min <= max expected); "inf"
// and "-inf" give max and min. Empty, non-numeric and not-a-number texts are refused.
// A text longer than maxValueTextLength characters is refused, whatever it holds: reading
// one never costs more than reading a text of that length.
// Pure and independent of the locale; callable from any thread.
ParsedValue parseValueText (const juce::String& text, double min, double max);

// The row of lfoSyncDivisions ("1/1" .. "1/32") whose label the text is, spaces ignored
// wherever they stand; -1 when it names none of them (and for an over-long text).
int syncDivisionFromText (const juce::String& text);

// Reads a typed LFO rate, the counterpart of lfoRateText. While synced, a division's label
// gives the rate at that division's position in rateRange, the position from which the engine
// plays it (row i at i / 9), except that the label of the division currentRateHz already
// plays gives currentRateHz itself; any other text with a "/" ("1/64", "3/16") is refused,
// and the rest is read by parseValueText against the range, as every text is while free.
ParsedValue parseLfoRateText (const juce::String& text, const juce::NormalisableRange<float>& rateRange, bool synced,
                              double currentRateHz);

} // namespace quarvex::ui
