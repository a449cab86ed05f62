#include "ValueFormatter.h"

#include "engine/Lfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quarvex::ui
{

namespace
{
    // Built on first use, so the number forms also work during static initialisation.
    const juce::String& minus()    { static const auto s = juce::String::charToString ((juce::juce_wchar) 0x2212); return s; }   // "−"
    const juce::String& infinity() { static const auto s = juce::String::charToString ((juce::juce_wchar) 0x221e); return s; }   // "∞"
    const juce::String& cent()     { static const auto s = juce::String::charToString ((juce::juce_wchar) 0x00a2); return s; }   // "¢"
    const juce::String& degree()   { static const auto s = juce::String::charToString ((juce::juce_wchar) 0x00b0); return s; }   // "°"

    // std::to_chars writes as printf does in the "C" locale, whatever the global
    // locale: exact rounding of the binary value, an exact half to even. Negative
    // numbers get U+2212; one that rounds to zero is written without a sign; the
    // infinities are written "∞" and "−∞", not-a-number as the empty string.
    juce::String toText (double x, std::chars_format format, int precision)
    {
        if (std::isnan (x))
            return {};

        if (std::isinf (x))
            return x < 0.0 ? minus() + infinity() : infinity();

        char buffer[400];   // room for the fixed form of any finite double with up to 20 decimals
        const auto result = std::to_chars (std::begin (buffer), std::end (buffer), x, format, std::clamp (precision, 0, 20));
        if (result.ec != std::errc())
            return {};

        juce::String text (buffer, (size_t) (result.ptr - buffer));

        if (text.startsWithChar ('-'))
        {
            const auto magnitude = text.substring (1);
            text = magnitude.containsAnyOf ("123456789") ? minus() + magnitude : magnitude;
        }

        return text;
    }

    juce::String fixed (double x, int decimals) { return toText (x, std::chars_format::fixed, decimals); }
    juce::String whole (double x)               { return toText (x, std::chars_format::fixed, 0); }
    juce::String general (double x)             { return toText (x, std::chars_format::general, 6); }

    juce::String decibels (double x)
    {
        if (x <= -90.0)
            return minus() + infinity() + " dB";
        if (x < 0.0)
            return minus() + fixed (-x, 1) + " dB";
        return fixed (x, 1) + " dB";
    }

    juce::String time (double seconds)
    {
        return seconds < 1.0 ? whole (seconds * 1000.0) + " ms" : fixed (seconds, 2) + " s";
    }

    juce::String perCent (double x) { return whole (x * 100.0) + "%"; }

    // "−" before the magnitude for negative values; no sign otherwise.
    juce::String signedMagnitude (double x, juce::String (*form) (double))
    {
        return x < 0.0 ? minus() + form (-x) : form (x);
    }

    bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids)
    {
        return std::any_of (ids.begin(), ids.end(), [&id] (const char* candidate) { return id == candidate; });
    }

    bool isDecibelId (const juce::String& id)
    {
        return isOneOf (id, { "drive", "driveGain", "outputGain", "osc1Level", "osc2Level", "subLevel", "noiseLevel" });
    }
} // namespace

juce::String formatFixed (double x, int decimals) { return fixed (x, decimals); }
juce::String formatWhole (double x)               { return whole (x); }
juce::String formatGeneral (double x)             { return general (x); }

juce::String withAsciiMinus (const juce::String& text)
{
    return text.replace (minus(), "-");
}

int wholePerCent (double fraction)
{
    // nearbyint rounds as the default floating-point mode does: to the nearest, a half to even.
    return std::isfinite (fraction) ? (int) std::nearbyint (juce::jlimit (-1.0e7, 1.0e7, fraction * 100.0)) : 0;
}

juce::String formatParameterValue (const juce::String& id, double x)
{
    if (std::isnan (x))
        return {};   // nothing sensible to show; the caller falls back

    if (id == "filterCutoff")
        return std::abs (x) < 1000.0 ? whole (x) + " Hz" : fixed (x / 1000.0, 2) + " kHz";

    if (id == "lfo1Rate")
        return fixed (x, 2) + " Hz";

    if (id == "lfoSyncBpm")
        return general (x);

    if (isDecibelId (id))
        return decibels (x);

    if (id == "filterEnvAmount")
        return (x >= 0.0 ? "+" + fixed (x, 1) : minus() + fixed (-x, 1)) + " st";

    if (id == "osc2Detune")
        return signedMagnitude (x, [] (double m) { return fixed (m, 1); }) + " " + cent();

    if (id == "osc2DetuneHz")
        return signedMagnitude (x, [] (double m) { return fixed (m, 1); }) + " Hz";

    if (isOneOf (id, { "osc2PhaseOffset", "lfo1Phase" }))
        return signedMagnitude (x, general) + degree();

    if (id.endsWith ("Attack") || id.endsWith ("Decay") || id.endsWith ("Release"))
        return time (x);

    if (id.endsWith ("Sustain") || isOneOf (id, { "lfo1Depth", "osc1DcwDepth", "osc2DcwDepth", "subDcwDepth" }))
        return perCent (x);

    if (id == "filterReso")
        return fixed (x, 2);

    if (isOneOf (id, { "oscDrift", "osc1PulseWidth", "osc2PulseWidth", "velToDrive", "velToFilterEnv" }))
        return perCent (x);

    if (id == "glideTime")
        return time (x);

    if (id == "noiseRouting")
        return perCent (x);

    if (id.startsWith ("mod") && id.endsWith ("Amount"))
        return perCent (x);   // whole() already writes a negative amount as "−" + magnitude

    return {};
}

double shortestSettlingDecimal (double value, const std::function<double (double)>& settle)
{
    if (! std::isfinite (value) || ! settle)
        return value;

    char buffer[64];

    for (int digits = 1; digits <= 9; ++digits)
    {
        // Correctly rounded to `digits` significant digits, and read back exactly.
        const auto written = std::to_chars (std::begin (buffer), std::end (buffer), value, std::chars_format::scientific, digits - 1);
        double candidate = 0.0;

        if (written.ec != std::errc() || std::from_chars (buffer, written.ptr, candidate).ec != std::errc())
            break;

        if (settle (candidate) == value)
            return candidate;
    }

    return value;
}

const char* syncDivisionLabel (float normalisedRate)
{
    return lfoSyncDivisions[syncDivisionIndex (normalisedRate)].label;
}

juce::String lfoRateText (double rateHz, const juce::NormalisableRange<float>& rateRange, bool synced)
{
    if (std::isnan (rateHz))
        return {};

    if (synced)
        return syncDivisionLabel (rateRange.convertTo0to1 ((float) rateHz));

    return fixed (rateHz, rateHz >= 10.0 ? 1 : 2) + " Hz";
}

} // namespace quarvex::ui
