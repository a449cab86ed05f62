#include "ValueParser.h"

#include "engine/Lfo.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <vector>

namespace quarvex::ui
{

namespace
{
    // Spaces trimmed from both ends: ASCII white space and the Unicode space separators.
    // A fixed set, so the result never depends on the C library's locale tables.
    bool isEdgeSpace (juce::juce_wchar c) noexcept
    {
        switch (c)
        {
            case 0x09: case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x20:
            case 0x85: case 0xa0: case 0x1680: case 0x2028: case 0x2029:
            case 0x202f: case 0x205f: case 0x3000:
                return true;
            default:
                return c >= 0x2000 && c <= 0x200a;
        }
    }

    bool isInnerSpace (juce::juce_wchar c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // Trimmed, lower-cased (ASCII letters only: units and numbers are ASCII, and
    // towlower would follow the locale), U+2212 made "-", inner spaces removed; nothing for a
    // text longer than maxValueTextLength characters. One pass over the characters, which
    // stops past the bound: a long text costs no more than one of the bound's length.
    std::optional<juce::String> normalise (const juce::String& text)
    {
        std::vector<juce::juce_wchar> kept;
        size_t keptUpToLastNonSpace = 0;   // trailing edge spaces are cut back to here
        int count = 0;

        for (auto c = text.getCharPointer(); ! c.isEmpty();)
        {
            if (++count > maxValueTextLength)
                return std::nullopt;

            auto ch = c.getAndAdvance();
            const bool edgeSpace = isEdgeSpace (ch);

            if ((edgeSpace && kept.empty()) || isInnerSpace (ch))
                continue;

            if (ch >= 'A' && ch <= 'Z')
                ch = ch - 'A' + 'a';
            else if (ch == 0x2212)
                ch = '-';

            kept.push_back (ch);

            if (! edgeSpace)
                keptUpToLastNonSpace = kept.size();
        }

        kept.resize (keptUpToLastNonSpace);
        kept.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (kept.data()));
    }

    struct UnitSuffix
    {
        const char* utf8;
        double scale;
    };

    // Tried in this order; the first suffix that ends the text is cut. "cents" is
    // normally caught by "s" first, leaving "cent" behind the number, which is ignored.
    const UnitSuffix unitSuffixes[] = {
        { "khz", 1000.0 }, { "hz", 1.0 },    { "ms", 0.001 },
        { "secs", 1.0 },   { "sec", 1.0 },   { "s", 1.0 },
        { "db", 1.0 },     { "cents", 1.0 }, { "\xc2\xa2", 1.0 },   // cent sign U+00A2
    };

    bool cutSuffix (juce::String& s, const juce::String& suffix)
    {
        if (! s.endsWith (suffix))
            return false;

        s = s.dropLastCharacters (suffix.length());
        return true;
    }
} // namespace

ParsedValue parseValueText (const juce::String& text, double min, double max)
{
    const auto normalised = normalise (text);

    if (! normalised.has_value() || normalised->isEmpty())
        return {};

    auto s = *normalised;

    double scale = 1.0;
    for (const auto& unit : unitSuffixes)
    {
        if (cutSuffix (s, juce::String (juce::CharPointer_UTF8 (unit.utf8))))
        {
            scale = unit.scale;
            break;
        }
    }

    const bool percent = cutSuffix (s, "%");
    const bool thousands = cutSuffix (s, "k");

    if (s.isEmpty() || s == "+" || s == "-")
        return {};

    // JUCE reads the number with the "C" locale's decimal point; "inf" and "nan" are
    // read too, so not-a-number has to be refused below.
    double v = s.getDoubleValue();

    if (v == 0.0 && ! s.containsChar ('0'))
        return {};

    v *= scale;
    if (thousands)
        v *= 1000.0;
    if (percent && min >= -1.0 && max <= 1.0)
        v *= 0.01;

    if (std::isnan (v))
        return {};

    if (v < min)
        v = min;
    else if (v > max)
        v = max;

    return { v, true };
}

int syncDivisionFromText (const juce::String& text)
{
    const auto s = normalise (text);

    if (s.has_value())
        for (int i = 0; i < (int) std::size (lfoSyncDivisions); ++i)
            if (*s == lfoSyncDivisions[i].label)
                return i;

    return -1;
}

ParsedValue parseLfoRateText (const juce::String& text, const juce::NormalisableRange<float>& rateRange, bool synced,
                              double currentRateHz)
{
    if (! synced)
        return parseValueText (text, rateRange.start, rateRange.end);

    const int row = syncDivisionFromText (text);

    if (row < 0)
    {
        // "1/64" or "3/16" names no division of the list: refused rather than read as 1 Hz.
        if (text.containsChar ('/'))
            return {};

        return parseValueText (text, rateRange.start, rateRange.end);
    }

    // The division the rate already plays keeps the rate as it is, off-centre or not.
    if (! std::isnan (currentRateHz) && syncDivisionIndex (rateRange.convertTo0to1 ((float) currentRateHz)) == row)
        return { currentRateHz, true };

    const auto last = (float) (std::size (lfoSyncDivisions) - 1);
    return { (double) rateRange.convertFrom0to1 ((float) row / last), true };
}

} // namespace quarvex::ui
