#include "ui/widgets/ValueParser.h"

#include <gtest/gtest.h>
#include <cmath>
#include <algorithm>
#include <optional>

using quarvex::ui::parseValueText;

namespace
{
#define MINUS "\xe2\x88\x92"   // U+2212
#define CENT "\xc2\xa2"        // U+00A2

const std::optional<double> rejected;

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace

TEST (ValueParser, ReadsNumbersUnitsAndRejectsNonNumbers)
{
    struct Case { const char* text; double min, max; std::optional<double> expected; };
    const Case cases[] = {
        // units, thousands and per cent
        { "2.4k", 20, 20000, 2400 },            { "2.4 kHz", 20, 20000, 2400 },     { "2.4KHZ", 20, 20000, 2400 },
        { "440 Hz", 20, 20000, 440 },            { "5 K", 0, 20000, 5000 },          { "5k", 0, 20000, 5000 },
        { "350 ms", 0.001, 4, 0.35 },            { "350MS", 0.001, 4, 0.35 },        { "1.2s", 0.001, 4, 1.2 },
        { "2 secs", 0.001, 4, 2 },               { "2sec", 0.001, 4, 2 },            { "2k ms", 0.001, 4, 2 },
        { MINUS "6 dB", -60, 6, -6 },            { MINUS " 6 dB", -60, 6, -6 },      { "+3db", -60, 6, 3 },
        { "25 " CENT, -100, 100, 25 },           { "10cents", -100, 100, 10 },       { "-7 cents", -100, 100, -7 },
        { "50%", 0, 1, 0.5 },                    { MINUS "35 %", -1, 1, -0.35 },     { "50%", -60, 6, 6 },
        { "1.5k%", 0, 20000, 1500 },             { "1e3", 0, 20000, 1000 },
        // spacing, zero and what follows the number
        { "  12\t", 0, 100, 12 },                { "1 000", 0, 20000, 1000 },        { "\r\n3\n", 0, 10, 3 },
        { "\xc2\xa0" "5", 0, 10, 5 },            { "1,5", 0, 10, 1 },                { "12abc", 0, 100, 12 },
        { "0", -1, 1, 0 },                       { "0.000", -1, 1, 0 },              { "-0", -1, 1, 0 },
        { "0abc", -1, 1, 0 },
        // clamping, infinities included
        { "99999", 20, 20000, 20000 },           { "-5", 20, 20000, 20 },            { "1e400", 0, 1, 1 },
        { "inf", -60, 6, 6 },                    { "-inf", -60, 6, -60 },            { MINUS "inf dB", -60, 6, -60 },
        // refused
        { "", 0, 1, rejected },                  { "   ", 0, 1, rejected },          { "-", 0, 1, rejected },
        { "+", 0, 1, rejected },                 { MINUS, 0, 1, rejected },          { "abc", 0, 1, rejected },
        { "o", 0, 1, rejected },                 { "kHz", 0, 20000, rejected },      { "ms", 0, 4, rejected },
        { "%", 0, 1, rejected },                 { "k%", 0, 1, rejected },           { "-k", 0, 1, rejected },
        { "e5", 0, 1, rejected },                { ".", 0, 1, rejected },
        { "nan", 0, 1, rejected },               { "NaN", 0, 1, rejected },          { "-nan", 0, 1, rejected },
        { "+NAN dB", 0, 1, rejected },           { "nan%", 0, 1, rejected },         { "nan k", 0, 1, rejected },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto parsed = parseValueText (utf8 (c.text), c.min, c.max);
        EXPECT_EQ (parsed.ok, c.expected.has_value());

        if (parsed.ok && c.expected)
        {
            EXPECT_NEAR (parsed.value, *c.expected, 1e-12 * std::max (1.0, std::abs (*c.expected)));
        }
    }
}

// A division's label names its row of the table, spaces ignored; nothing else does.
TEST (ValueParser, DivisionLabelsNameTheirRow)
{
    struct Case { const char* text; int row; };
    const Case cases[] = {
        { "1/1", 0 },    { "1/3", 2 },       { "1/12", 6 },   { "1/32", 9 },   { " 1 / 16 ", 7 }, { "1/4\n", 3 },
        { "1/64", -1 },  { "1/5", -1 },      { "2/4", -1 },   { "1/", -1 },    { "1", -1 },       { "1/4 Hz", -1 },
        { "1/41", -1 },  { "11/4", -1 },     { "", -1 },      { "0.25", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (quarvex::ui::syncDivisionFromText (utf8 (c.text)), c.row) << '"' << c.text << '"';
}

// A value is read from at most maxValueTextLength characters, spaces included: a text of that
// length is read, a longer one refused whatever it holds (200,000 spaces before a "7" too).
// Spaces of every kind trim at both ends and vanish inside, however many there are.
TEST (ValueParser, AnOverLongTextIsRefused)
{
    using quarvex::ui::maxValueTextLength;
    const auto padded = [] (const juce::String& pad, int total, const juce::String& core)
    {
        const auto padCount = (total - core.length()) / pad.length();
        const auto left = juce::String::repeatedString (pad, padCount / 2);
        return left + core + juce::String::repeatedString (pad, padCount - padCount / 2);
    };

    struct Case { const char* name; juce::String text; std::optional<double> expected; };
    const Case cases[] = {
        { "at the bound", padded (" ", maxValueTextLength, "7"), 7.0 },
        { "no-break spaces at the bound", padded (utf8 ("\xc2\xa0"), maxValueTextLength, "7"), 7.0 },
        { "mixed spaces at the bound", padded (utf8 ("\t\xe2\x80\x83\n "), maxValueTextLength, "- 2 . 5"), -2.5 },
        { "one past the bound", padded (" ", maxValueTextLength + 1, "7"), rejected },
        { "a long number", juce::String::repeatedString ("1", maxValueTextLength + 1), rejected },
        { "200,000 spaces", juce::String::repeatedString (" ", 200000) + "7", rejected },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto parsed = parseValueText (c.text, -10, 10);
        EXPECT_EQ (parsed.ok, c.expected.has_value());

        if (parsed.ok && c.expected)
        {
            EXPECT_EQ (parsed.value, *c.expected);
        }
    }

    EXPECT_EQ (quarvex::ui::syncDivisionFromText (padded (" ", maxValueTextLength, "1/4")), 3);
    EXPECT_EQ (quarvex::ui::syncDivisionFromText (padded (" ", maxValueTextLength + 1, "1/4")), -1);
}

// While synced, a division's label gives the centre of its share of the range, unless it is
// the label of the division the current rate plays, which keeps the rate; other texts with a
// "/" are refused and plain numbers are rates. While free, every text is read as a rate.
TEST (ValueParser, LfoRateTexts)
{
    const juce::NormalisableRange<float> range (0.05f, 20.0f, 0.0f, 0.2277f);
    const auto centre = [&] (int row) { return (double) range.convertFrom0to1 ((float) row / 9.0f); };
    const double current = range.convertFrom0to1 (0.62f);   // plays row 6, "1/12", off its centre

    struct Case { const char* text; bool synced; std::optional<double> expected; };
    const Case cases[] = {
        { "1/12", true, current },      { " 1 / 12 ", true, current },   { "1/16", true, centre (7) },
        { "1/1", true, centre (0) },    { "1/32", true, centre (9) },    { "2.5", true, 2.5 },
        { "12 Hz", true, 12.0 },        { "1/64", true, rejected },      { "1/5", true, rejected },
        { "1/4T", true, rejected },     { "1/8.", true, rejected },      { "3/16", true, rejected },
        { "/", true, rejected },        { "abc", true, rejected },
        { "1/4", false, 1.0 },          { "1/12", false, 1.0 },          { "2.5", false, 2.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.text) + (c.synced ? ", synced" : ", free"));
        const auto parsed = quarvex::ui::parseLfoRateText (c.text, range, c.synced, current);
        EXPECT_EQ (parsed.ok, c.expected.has_value());

        if (parsed.ok && c.expected)
        {
            EXPECT_EQ (parsed.value, *c.expected);
        }
    }
}
