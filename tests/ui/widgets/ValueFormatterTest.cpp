/*
 * Checks the texts that formatParameterValue writes for each kind of parameter, the number
 * formatters beneath it, and that those texts read back through parseValueText. One table of id,
 * value and expected text is walked by a shared helper. It runs once as is, and again after the
 * global C++ and C locales are switched to comma-decimal ones, so the output must not depend on
 * either locale. The sync-division tests tie syncDivisionLabel to the lfoSyncDivisions table and
 * to syncDivisionBeats. lfoRateText is checked in both its synced and free-running forms.
 */
#include "ui/widgets/ValueFormatter.h"
#include "ui/widgets/ValueParser.h"
#include "core/ParameterDefinitions.h"
#include "engine/Lfo.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <stdexcept>
#include <cstring>

using namespace quarvex::ui;

namespace
{
// Expected texts use these multi-byte UTF-8 sequences, so a formatter that writes an ASCII hyphen
// or spelled-out infinity fails the comparison.
#define MINUS "\xe2\x88\x92"   // U+2212
#define INFINITY_SIGN "\xe2\x88\x9e"
#define CENT "\xc2\xa2"
#define DEGREE "\xc2\xb0"

// Serves as a -inf input row and as the infinite argument to the number formatters.
constexpr double inf = std::numeric_limits<double>::infinity();

// The expected texts are UTF-8 byte strings; reading them through CharPointer_UTF8 makes the
// multi-byte signs equal to the characters in the juce::String the formatter returns.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Linear search by exact id; throwing makes a misspelt id end that test with a failure instead of
// testing against another parameter's range.
const ParameterDefinition& definition (const juce::String& id)
{
    for (const auto& d : parameterDefinitions())
        if (d.id == id)
            return d;
    throw std::runtime_error ("no parameter " + id.toStdString());
}

struct FormatCase { const char* id; double value; const char* text; };

const FormatCase formatCases[] = {
    { "filterCutoff", 20, "20 Hz" },               { "filterCutoff", 999.4, "999 Hz" },
    { "filterCutoff", 999.5, "1000 Hz" },          { "filterCutoff", 1000, "1.00 kHz" },
    { "filterCutoff", 2350, "2.35 kHz" },          { "filterCutoff", 20000, "20.00 kHz" },
    { "lfo1Rate", 1, "1.00 Hz" },                  { "lfo1Rate", 0.05, "0.05 Hz" },
    { "lfo1Rate", 12.5, "12.50 Hz" },
    { "lfoSyncBpm", 120, "120" },                  { "lfoSyncBpm", 97.5, "97.5" },
    { "lfoSyncBpm", 123.456789, "123.457" },
    { "noiseLevel", -90, MINUS INFINITY_SIGN " dB" }, { "noiseLevel", -120, MINUS INFINITY_SIGN " dB" },
    { "subLevel", -inf, MINUS INFINITY_SIGN " dB" }, { "noiseLevel", -89.96, MINUS "90.0 dB" },
    { "noiseLevel", 0, "0.0 dB" },                 { "noiseLevel", -0.0, "0.0 dB" },
    { "noiseLevel", 6, "6.0 dB" },                 { "outputGain", -6, MINUS "6.0 dB" },
    { "drive", 0.25, "0.2 dB" },                   { "driveGain", -0.35, MINUS "0.3 dB" },
    { "osc1Level", -60, MINUS "60.0 dB" },         { "osc2Level", 5.95, "6.0 dB" },
    { "filterEnvAmount", 0, "+0.0 st" },           { "filterEnvAmount", 12, "+12.0 st" },
    { "filterEnvAmount", -24.25, MINUS "24.2 st" },
    { "osc2Detune", 12.34, "12.3 " CENT },         { "osc2Detune", -7, MINUS "7.0 " CENT },
    { "osc2Detune", 0, "0.0 " CENT },              { "osc2DetuneHz", -2.5, MINUS "2.5 Hz" },
    { "osc2DetuneHz", 20, "20.0 Hz" },
    { "osc2PhaseOffset", 90, "90" DEGREE },        { "osc2PhaseOffset", -45.5, MINUS "45.5" DEGREE },
    { "lfo1Phase", 0, "0" DEGREE },                { "lfo1Phase", -180, MINUS "180" DEGREE },
    { "ampAttack", 0.0125, "12 ms" },              { "ampAttack", 0.9996, "1000 ms" },
    { "ampAttack", 1, "1.00 s" },                  { "filterRelease", 0.3, "300 ms" },
    { "osc2DcwDecay", 1.5, "1.50 s" },             { "osc1DcwAttack", 4, "4.00 s" },
    { "glideTime", 0, "0 ms" },                    { "glideTime", 0.354, "354 ms" },
    { "ampSustain", 0.6, "60%" },                  { "filterSustain", 0.125, "12%" },
    { "lfo1Depth", 0.5, "50%" },                   { "subDcwDepth", 1, "100%" },
    { "osc1DcwDepth", 0.375, "38%" },              { "osc2DcwDepth", 0, "0%" },
    { "filterReso", 0.125, "0.12" },               { "filterReso", 1, "1.00" },
    { "filterReso", -0.5, MINUS "0.50" },          { "filterReso", -0.001, "0.00" },
    { "oscDrift", 0.25, "25%" },                   { "osc1PulseWidth", 0.5, "50%" },
    { "osc2PulseWidth", 0.05, "5%" },              { "velToDrive", 1, "100%" },
    { "velToFilterEnv", 0.625, "62%" },            { "noiseRouting", 0.875, "88%" },
    { "mod2Amount", -0.35, MINUS "35%" },          { "mod2Amount", 0.004, "0%" },
    { "mod3Amount", -0.004, "0%" },                { "mod1Amount", 1, "100%" },
    { "mod4Amount", -0.125, MINUS "12%" },
    // no rule: choice and bool parameters, unknown ids, other case
    { "filterModel", 1, "" },                      { "legato", 1, "" },
    { "osc1Wave", 2, "" },                         { "mod1Source", 1, "" },
    { "matrix1Curve", 1, "" },                     { "", 0, "" },
    { "FilterCutoff", 440, "" },                   { "lfo1rate", 1, "" },
    // not a number
    { "filterCutoff", std::nan (""), "" },         { "mod1Amount", std::nan (""), "" },
};

// Shared so the locale test reruns exactly the same rows; SCOPED_TRACE tags any failure with the
// row's id and value.
void expectAllFormatCases()
{
    for (const auto& c : formatCases)
    {
        // Six decimals in the trace keep close rows such as 999.4 and 999.5 apart.
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value, 6));
        EXPECT_EQ (formatParameterValue (c.id, c.value), utf8 (c.text));
    }
}

// A decimal comma and a thousands separator, as many regional settings have.
struct CommaNumpunct : std::numpunct<char>
{
    // Under this facet, a formatter that used the global locale would write 2.35 as "2,35".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups digits in threes, so 1234567 would come out as "1.234.567".
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST (ValueFormatter, WritesEachParameterKind)
{
    expectAllFormatCases();
}

TEST (ValueFormatter, NumberForms)
{
    struct Case { juce::String text; const char* expected; };
    // Ties go to the even digit, as the rows show: 2.5 gives 2 and 3.5 gives 4. 1.005 is stored
    // just below, so it gives 1.00. Results that round to zero drop the sign: -0.04 gives 0.0 and
    // -0.5 whole gives 0. formatGeneral keeps six significant digits, uses exponent form for
    // 1234567 and drops trailing zeros, so 2.0 gives "2".
    const Case cases[] = {
        { formatFixed (2.5, 0), "2" },              { formatFixed (3.5, 0), "4" },
        { formatFixed (1.005, 2), "1.00" },         // the double below 1.005 rounds down
        { formatFixed (-1.25, 1), MINUS "1.2" },    { formatFixed (-0.04, 1), "0.0" },
        { formatWhole (-0.5), "0" },                { formatWhole (-1.5), MINUS "2" },
        { formatGeneral (1234567), "1.23457e+06" }, { formatGeneral (0.0001), "0.0001" },
        { formatGeneral (-0.5), MINUS "0.5" },      { formatGeneral (2.0), "2" },
        { formatFixed (inf, 2), INFINITY_SIGN },    { formatWhole (-inf), MINUS INFINITY_SIGN },
        { formatGeneral (std::nan ("")), "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.text, utf8 (c.expected));
}

TEST (ValueFormatter, EveryFloatParameterHasARuleAndNoOtherHas)
{
    for (const auto& d : parameterDefinitions())
    {
        SCOPED_TRACE (d.id);
        // Default values are always in range, so an empty text can only mean the id has no rule;
        // the text must be non-empty exactly for floating kinds.
        const auto text = formatParameterValue (d.id, d.defaultValue);
        EXPECT_EQ (text.isNotEmpty(), d.kind == ParameterKind::floating);
    }
}

TEST (ValueFormatter, TextsReadBackThroughTheParser)
{
    // Whatever the chip shows, typed back in, gives the value again (within the text's precision).
    struct Case { const char* id; double value; double tolerance; };
    // Each tolerance covers the rounding of the shown text: 2345 shows as "2.35 kHz" and parses to
    // 2350, 5 off; 0.25 s shows in whole milliseconds, so it is within half a millisecond.
    const Case cases[] = {
        { "filterCutoff", 2345, 5 },     { "filterCutoff", 440, 0.5 },  { "noiseLevel", -12.5, 0.05 },
        { "osc2Detune", -7.3, 0.05 },    { "ampAttack", 0.25, 0.0005 }, { "ampRelease", 2.5, 0.005 },
        { "mod1Amount", -0.35, 0.005 },  { "ampSustain", 0.6, 0.005 },  { "filterEnvAmount", -24, 0.05 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto& range = definition (c.id).range;
        const auto text = formatParameterValue (c.id, c.value);
        // The text carries the formatter's own units and signs (kHz, ms, the minus sign), so this
        // also checks that the parser accepts each of them.
        const auto parsed = parseValueText (text, range.start, range.end);
        // ASSERT ends the test on a refused text, because parsed.value would mean nothing.
        ASSERT_TRUE (parsed.ok) << text;
        EXPECT_NEAR (parsed.value, c.value, c.tolerance) << text;
    }
}

TEST (ValueFormatter, IgnoresTheGlobalLocale)
{
    // std::locale::global returns the locale it replaces, kept for the restore at the end. The new
    // locale is the classic one with only its numeric punctuation replaced, and it takes ownership
    // of the facet.
    const auto previousLocale = std::locale::global (std::locale (std::locale::classic(), new CommaNumpunct));
    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string previousCLocale = std::setlocale (LC_ALL, nullptr);
    // The first name installed on the machine is kept; if none is, the C locale stays as it was
    // and only the C++ global locale differs.
    for (const char* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "tr_TR.UTF-8" })
        if (std::setlocale (LC_ALL, name) != nullptr)
            break;

    expectAllFormatCases();
    // Free-running text under the switched locales must still use a decimal point.
    EXPECT_EQ (lfoRateText (12.5, definition ("lfo1Rate").range, false), "12.5 Hz");

    // Upper-case unit and infinity texts must parse whatever case rules the active locale has.
    const auto parsed = parseValueText ("2.4 KHZ", 20, 20000);
    EXPECT_TRUE (parsed.ok);
    EXPECT_DOUBLE_EQ (parsed.value, 2400);
    EXPECT_TRUE (parseValueText ("INF", 0, 1).ok);

    // Both locales are restored so later tests in the same process run under the original
    // settings.
    std::setlocale (LC_ALL, previousCLocale.c_str());
    std::locale::global (previousLocale);
}

TEST (ValueFormatter, SyncDivisionLabels)
{
    struct Case { float position; const char* label; };
    // Rows follow a rounded position times nine used as an index into ten labels. 0.5 gives 4.5,
    // which rounds to 5 and so 1/8. 0.05 gives 0.45 and so 1/1, while 0.06 gives 0.54 and so 1/2.
    // Out-of-range positions clamp, and NaN falls to the first label.
    const Case cases[] = {
        { 0.0f, "1/1" },      { 1.0f / 9, "1/2" },  { 2.0f / 9, "1/3" },  { 3.0f / 9, "1/4" },  { 4.0f / 9, "1/6" },
        { 5.0f / 9, "1/8" },  { 6.0f / 9, "1/12" }, { 7.0f / 9, "1/16" }, { 8.0f / 9, "1/24" }, { 1.0f, "1/32" },
        { 0.5f, "1/8" },      // 4.5 rounds up
        { 0.05f, "1/1" },     { 0.06f, "1/2" },     { -0.5f, "1/1" },     { 3.0f, "1/32" },
        { std::numeric_limits<float>::quiet_NaN(), "1/1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        EXPECT_STREQ (syncDivisionLabel (c.position), c.label);
    }
}

TEST (ValueFormatter, SyncDivisionLabelNamesTheDivisionTheEnginePlays)
{
    // Sweeps 1001 positions, including rounding boundaries. The row named by each label must hold
    // the beats that syncDivisionBeats returns for the same position, so the shown label and the
    // played division agree.
    for (int i = 0; i <= 1000; ++i)
    {
        const float position = (float) i / 1000.0f;
        const auto* label = syncDivisionLabel (position);
        const auto row = std::find_if (std::begin (lfoSyncDivisions), std::end (lfoSyncDivisions),
                                       [label] (const SyncDivision& d) { return std::strcmp (d.label, label) == 0; });
        // ASSERT, because dereferencing the end iterator would be invalid.
        ASSERT_NE (row, std::end (lfoSyncDivisions)) << position;
        EXPECT_EQ (row->beats, syncDivisionBeats (position)) << position;
    }
}

TEST (ValueFormatter, LfoRateText)
{
    struct Case { double hz; bool synced; const char* text; };
    // Synced texts are division labels. Free-running rates get two decimals below 10 Hz and one
    // from 10 Hz up. The choice is made before rounding, so 9.996 shows as "10.00 Hz", while 10.25
    // rounds to even as "10.2 Hz".
    const Case cases[] = {
        { 0.05, true, "1/1" },       { 20, true, "1/32" },     { 1, true, "1/8" },
        { 1, false, "1.00 Hz" },     { 0.05, false, "0.05 Hz" }, { 12.5, false, "12.5 Hz" },
        { 20, false, "20.0 Hz" },    { 9.996, false, "10.00 Hz" }, { 10.25, false, "10.2 Hz" },
    };

    const auto& range = definition ("lfo1Rate").range;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + (c.synced ? " synced" : " free"));
        EXPECT_EQ (lfoRateText (c.hz, range, c.synced), juce::String (c.text));
    }
}
