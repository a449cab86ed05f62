#pragma once

#include <juce_core/juce_core.h>

namespace quarvex::ui
{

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
// Pure and independent of the locale; callable from any thread.
ParsedValue parseValueText (const juce::String& text, double min, double max);

// The row of lfoSyncDivisions ("1/1" .. "1/32") whose label the text is, spaces ignored
// wherever they stand; -1 when it names none of them.
int syncDivisionFromText (const juce::String& text);

// Reads a typed LFO rate, the counterpart of lfoRateText. While synced, a division's label
// gives the rate at that division's position in rateRange, the position from which the engine
// plays it (row i at i / 9); any other text, and every text while free, is read by
// parseValueText against the range.
ParsedValue parseLfoRateText (const juce::String& text, const juce::NormalisableRange<float>& rateRange, bool synced);

} // namespace quarvex::ui
