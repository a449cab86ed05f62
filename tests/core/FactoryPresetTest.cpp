// The factory presets as shipped in the resource table: the exact form of every preset
// file, the settings behind each flagship's signature, and a render of every preset
// through the processor (note 36 at velocity 100, held one second, then released).

#include "BinaryData.h"
#include "core/ParameterDefinitions.h"
#include "core/QuarvexAudioProcessor.h"
#include "support/AudioAnalysis.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int playedNote = 36;
constexpr int playedVelocity = 100;
constexpr double holdSeconds = 1.0;
constexpr double silenceAfterRelease = 3.0;   // seconds from the release to the silence check
// That makes 4.1 s, or 196800 samples: the last 0.1 s after the silence point is the window in
// which the tail is measured.
constexpr double renderSeconds = holdSeconds + silenceAfterRelease + 0.1;

int samplesFor (double seconds) { return (int) std::lround (seconds * sampleRate); }

struct ManifestEntry
{
    std::string category, xml, description;
};

// Returns entries in document order, category by category. The list is empty when the manifest
// resource is missing or does not parse, which the count checks then report.
std::vector<ManifestEntry> manifestEntries()
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("manifest_xml", size);
    std::vector<ManifestEntry> entries;
    if (data == nullptr)
        return entries;

    const auto manifest = juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
    if (manifest == nullptr)
        return entries;

    for (auto* category : manifest->getChildWithTagNameIterator ("category"))
        for (auto* preset : category->getChildWithTagNameIterator ("preset"))
            entries.push_back ({ category->getStringAttribute ("id").toStdString(), preset->getStringAttribute ("xml").toStdString(),
                                 preset->getChildElementAllSubText ("description", {}).toStdString() });
    return entries;
}

// The embedded bytes of a preset named by its manifest file name ("murk_line.xml" -> "murk_line_xml").
std::string presetText (const std::string& xmlFileName)
{
    int size = 0;
    const auto name = juce::String (xmlFileName).replace (".", "_");
    const char* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    // A name with no embedded resource gives an empty string, which later fails to parse.
    return data != nullptr ? std::string (data, (size_t) size) : std::string();
}

// Parameters that no factory preset lists; applying a preset gives them their defaults.
const std::set<juce::String> absentIds { "subRouting", "driveEnabled", "drivePosition", "filterEnabled", "lfoSyncBpm", "lfo1Retrig" };

// Splits `  <PARAM id="..." value="..."/>` into its id and value; an empty id when the line has another form.
std::pair<std::string, std::string> splitParamLine (const std::string& line)
{
    const std::string head = "  <PARAM id=\"", middle = "\" value=\"", tail = "\"/>";
    const auto split = line.find (middle);
    // Example: `  <PARAM id="drive" value="4.0"/>` gives {"drive", "4.0"}. The length check keeps
    // the value's length from going negative when the separator sits too close to the end.
    if (line.compare (0, head.size(), head) != 0 || split == std::string::npos || line.size() < split + middle.size() + tail.size()
        || line.compare (line.size() - tail.size(), tail.size(), tail) != 0)
        return {};

    auto id = line.substr (head.size(), split - head.size());
    auto value = line.substr (split + middle.size(), line.size() - tail.size() - split - middle.size());
    // An empty id, or an id with any character that is not a letter or a digit, rejects the line.
    if (id.empty() || ! std::all_of (id.begin(), id.end(), [] (char c) { return std::isalnum ((unsigned char) c) != 0; }))
        return {};
    return { id, value };
}

// An optional minus, digits, and optionally a point followed by digits.
bool isDecimalNumber (const std::string& text)
{
    // Examples: "-0.5" and "12" pass, while "5.", ".5", "1e3", "-" and "" fail.
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const auto digits = [&]
    {
        const size_t start = i;
        while (i < text.size() && std::isdigit ((unsigned char) text[i]) != 0)
            ++i;
        return i > start;
    };
    if (! digits())
        return false;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        if (! digits())
            return false;
    }
    // Trailing text after the digits, such as the "f" in "0.5f", fails this check.
    return i == text.size();
}

// Presets in these two categories are not required to fall silent after the release.
bool isCategoryAllowedToRingOn (const std::string& category) { return category == "textures" || category == "fx"; }

//==============================================================================
// Measurements of one render, taken once for all tests.
struct Render
{
    ManifestEntry entry;
    // False when the preset text did not parse or the processor refused it; every other field then
    // keeps its default.
    bool applied = false;
    bool finite = false;
    float peak = 0.0f;
    float earlyRmsDb = -200.0f;     // first 250 ms
    float heldRmsDb = -200.0f;      // 50 ms .. release
    float startLevelDb = -200.0f;   // 30 .. 70 ms
    float lateLevelDb = -200.0f;    // 880 .. 920 ms
    float tailPeakDb = -200.0f;     // 3.0 .. 3.1 s after the release
    float lowShareDb = 0.0f;        // power below 100 Hz against all, while held
    float highShareDb = 0.0f;       // power above 1 kHz against all, while held
    // Holds 29 bands for each of the three stretches, which makes 87 values.
    std::vector<float> profile;     // third-octave band levels (dB) of three stretches
};

float windowRms (const juce::AudioBuffer<float>& audio, double from, double to)
{
    // The end is clamped to the buffer, but the start is not, so `from` must lie inside it.
    const int a = samplesFor (from), n = std::min (audio.getNumSamples(), samplesFor (to)) - a;
    const float l = analysis::rms (audio.getReadPointer (0, a), n);
    const float r = analysis::rms (audio.getReadPointer (1, a), n);
    // Averages the power of the two channels, then takes the root.
    return std::sqrt (0.5f * (l * l + r * r));
}

std::vector<float> monoOf (const juce::AudioBuffer<float>& audio, double from, double to)
{
    const int a = samplesFor (from), b = std::min (audio.getNumSamples(), samplesFor (to));
    std::vector<float> mono ((size_t) (b - a));
    for (int i = a; i < b; ++i)
        mono[(size_t) (i - a)] = 0.5f * (audio.getSample (0, i) + audio.getSample (1, i));
    return mono;
}

// Power of [fromHz, toHz) over the power of the whole spectrum, in dB.
float bandShareDb (const std::vector<float>& power, double fromHz, double toHz)
{
    // The bin width assumes N/2 + 1 bins for an N-point transform; for example 4097 bins means N =
    // 8192, about 5.86 Hz per bin.
    const double binHz = sampleRate / (double) ((power.size() - 1) * 2);
    double part = 0.0, all = 0.0;
    // Bin 0 (DC) is left out of both sums.
    for (size_t k = 1; k < power.size(); ++k)
    {
        all += power[k];
        if (k * binHz >= fromHz && k * binHz < toHz)
            part += power[k];
    }
    // The tiny offsets keep log10 away from zero, so an empty band gives about -300 dB rather than
    // minus infinity.
    return (float) (10.0 * std::log10 ((part + 1.0e-30) / (all + 1.0e-30)));
}

// Third-octave band levels from 25 Hz to 16 kHz, floored at -90 dB, scaled by the stretch's length.
void appendBandLevels (std::vector<float>& profile, const std::vector<float>& samples)
{
    const auto power = analysis::powerSpectrum (samples.data(), (int) samples.size());
    const double binHz = sampleRate / (double) ((power.size() - 1) * 2);
    // Dividing by N squared puts the 0.25 s, 0.9 s and 0.5 s stretches on the same footing, so
    // their band levels can be compared.
    const double scale = 1.0 / ((double) samples.size() * (double) samples.size());

    // Bands start at 22.4 Hz (around 25 Hz) and widen by 2^(1/3) each step. The last lower edge
    // below 16 kHz is about 14450 Hz, which gives 29 bands.
    for (double low = 22.4; low < 16000.0; low *= std::pow (2.0, 1.0 / 3.0))
    {
        const double high = low * std::pow (2.0, 1.0 / 3.0);
        double sum = 0.0;
        // Each band takes the bins from ceil(low / binHz) up to, but not including, the high edge.
        for (auto k = (size_t) std::ceil (low / binHz); k < power.size() && k * binHz < high; ++k)
            sum += power[k];
        profile.push_back (std::max (-90.0f, (float) (10.0 * std::log10 (sum * scale + 1.0e-30))));
    }
}

Render renderPreset (const ManifestEntry& entry)
{
    Render result;
    result.entry = entry;

    const auto document = juce::XmlDocument::parse (juce::String::fromUTF8 (presetText (entry.xml).c_str()));
    QuarvexAudioProcessor processor;
    // applied is false for an empty or unparsable text as well as for a refused state, and the
    // render is skipped.
    result.applied = document != nullptr && processor.applyStateXml (*document);
    if (! result.applied)
        return result;

    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const int total = samplesFor (renderSeconds), release = samplesFor (holdSeconds);
    juce::AudioBuffer<float> audio (2, total);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // 196800 / 512 is 384.375, so the last block holds 192 samples.
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        block.setSize (2, n, false, false, true);
        midi.clear();
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, playedNote, (juce::uint8) playedVelocity), 0);
        if (release >= start && release < start + n)
            midi.addEvent (juce::MidiMessage::noteOff (1, playedNote), release - start);

        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, start, block, ch, 0, n);
    }

    result.finite = analysis::allFinite (audio.getReadPointer (0), total) && analysis::allFinite (audio.getReadPointer (1), total);
    result.peak = std::max (analysis::peak (audio.getReadPointer (0), total), analysis::peak (audio.getReadPointer (1), total));
    result.earlyRmsDb = analysis::decibels (windowRms (audio, 0.0, 0.25));
    result.heldRmsDb = analysis::decibels (windowRms (audio, 0.05, holdSeconds));
    result.startLevelDb = analysis::decibels (windowRms (audio, 0.03, 0.07));
    result.lateLevelDb = analysis::decibels (windowRms (audio, 0.88, 0.92));

    // The tail window starts at 4.0 s (sample 192000) and runs 4800 samples, ending exactly at the
    // end of the buffer.
    const int tail = samplesFor (holdSeconds + silenceAfterRelease), tailLength = samplesFor (0.1);
    result.tailPeakDb = analysis::decibels (std::max (analysis::peak (audio.getReadPointer (0, tail), tailLength),
                                                      analysis::peak (audio.getReadPointer (1, tail), tailLength)));

    // The held stretch starts at 0.1 s to skip the attack and ends at the release: 43200 samples.
    const auto held = monoOf (audio, 0.1, holdSeconds);
    const auto heldPower = analysis::powerSpectrum (held.data(), (int) held.size());
    result.lowShareDb = bandShareDb (heldPower, 0.0, 100.0);
    // Using sampleRate as the upper edge takes in every bin above 1 kHz.
    result.highShareDb = bandShareDb (heldPower, 1000.0, sampleRate);

    // The three stretches are the onset (0 to 0.25 s), the held part, and the first half second
    // after the release, appended in that order.
    appendBandLevels (result.profile, monoOf (audio, 0.0, 0.25));
    appendBandLevels (result.profile, held);
    appendBandLevels (result.profile, monoOf (audio, holdSeconds, holdSeconds + 0.5));
    return result;
}

const std::vector<Render>& renders()
{
    // Every preset is rendered once, on the first call, and the three render tests share the
    // results in manifest order.
    static const std::vector<Render> all = []
    {
        std::vector<Render> list;
        for (const auto& entry : manifestEntries())
            list.push_back (renderPreset (entry));
        return list;
    }();
    return all;
}

// Root-mean-square difference of two band profiles, in dB.
float profileDistance (const Render& a, const Render& b)
{
    double sum = 0.0;
    // Both profiles must be the same length. Two empty profiles, as from unapplied presets, give a
    // distance of 0.
    for (size_t i = 0; i < a.profile.size(); ++i)
        sum += (a.profile[i] - b.profile[i]) * (a.profile[i] - b.profile[i]);
    return (float) std::sqrt (sum / (double) std::max<size_t> (1, a.profile.size()));
}

//==============================================================================
// What each flagship's signature promises, as parameter values after the preset is applied.
enum class Check { equals, positive };

struct ValueExpectation
{
    const char* id;
    Check check;
    float value;
};

struct SlotExpectation
{
    int source;        // modulation source index
    int destination;   // modulation destination index
};

struct Flagship
{
    const char* xml;
    std::vector<std::pair<std::string, std::string>> signature;
    std::vector<ValueExpectation> values;
    std::vector<SlotExpectation> slots;   // each needs a slot with a positive amount
};

// The numbers are compared with the mod slot parameters' values after casting to int.
constexpr int srcModWheel = 3, srcAftertouch = 4, srcLfo = 5;
constexpr int dstCutoff = 1, dstOsc1Dcw = 4, dstOsc2DetuneHz = 11;

// `is` expects the value to match within the tolerance used below; `above0` needs only a value
// greater than zero.
ValueExpectation is (const char* id, float value) { return { id, Check::equals, value }; }
ValueExpectation above0 (const char* id) { return { id, Check::positive, 0.0f }; }

const std::vector<Flagship>& flagships()
{
    // Eight flagships. Each signature must equal the manifest's label and value pairs in the same
    // order, and each value is checked as read back after the preset is applied.
    static const std::vector<Flagship> table {
        { "murk_line.xml",
          { { "DETUNE", "+5\xc2\xa2" }, { "CUTOFF", "700 hz" }, { "DRIVE", "4 db" }, { "SUB", "-6 db" }, { "FILTER", "ladder" }, { "MOD", "wheel top" } },
          { is ("detuneMode", 0), is ("osc2Detune", 5), is ("filterCutoff", 700), is ("drive", 4), is ("subLevel", -6), is ("filterModel", 0) },
          { { srcModWheel, dstCutoff } } },
        { "constant_beat.xml",
          { { "DETUNE", "+2.5 hz" }, { "CUTOFF", "760 hz" }, { "DRIVE", "3 db" }, { "SUB", "-9 db" }, { "MODE", "hz" }, { "MOD", "wheel beat" } },
          { is ("detuneMode", 1), is ("osc2DetuneHz", 2.5f), is ("filterCutoff", 760), is ("drive", 3), is ("subLevel", -9) },
          { { srcModWheel, dstOsc2DetuneHz } } },
        { "foundation_sine.xml",
          { { "SOURCE", "sub sine" }, { "DRIVE", "off" }, { "FILTER", "open" }, { "GLIDE", "40 ms" }, { "NOISE", "off" }, { "ROLE", "layer" } },
          { is ("subMode", 0), is ("subLevel", 0), is ("osc1Level", -60), is ("drive", 0), is ("filterCutoff", 20000),
            is ("glideTime", 0.04f), is ("noiseLevel", -90) },
          {} },
        { "concrete_edge.xml",
          { { "DRIVE", "12 db soft" }, { "OSC", "square pair" }, { "CUTOFF", "760 hz" }, { "SUB", "off" }, { "VEL", "drive" }, { "ROLE", "mid bass" } },
          { is ("drive", 12), is ("driveMode", 0), is ("osc1Wave", 1), is ("osc2Wave", 1), is ("filterCutoff", 760), is ("subLevel", -120),
            above0 ("velToDrive") },
          {} },
        { "pulse_well.xml",
          { { "LFO", "4 hz square" }, { "DEST", "cutoff" }, { "DRIVE", "3 db" }, { "RESO", "0.42" }, { "SUB", "-9 db" }, { "ROLE", "pulse" } },
          { is ("lfo1Rate", 4), is ("lfo1Shape", 2), is ("lfo1Sync", 0), above0 ("lfo1Depth"), is ("drive", 3), is ("filterReso", 0.42f),
            is ("subLevel", -9) },
          { { srcLfo, dstCutoff } } },
        { "acid_runner.xml",
          { { "FILTER", "acid" }, { "RESO", "0.85" }, { "ENV", "+36 semi" }, { "GLIDE", "40 ms" }, { "VEL", "accent" }, { "MOD", "wheel cutoff" } },
          { is ("filterModel", 1), is ("filterReso", 0.85f), is ("filterEnvAmount", 36), is ("glideTime", 0.04f), above0 ("velToFilterEnv") },
          { { srcModWheel, dstCutoff } } },
        { "glass_cry.xml",
          { { "GLIDE", "60 ms" }, { "PRESSURE", "DCW" }, { "DETUNE", "+3\xc2\xa2" }, { "CUTOFF", "3.2 khz" }, { "DRIVE", "2 db" }, { "ROLE", "lead" } },
          { is ("glideTime", 0.06f), is ("detuneMode", 0), is ("osc2Detune", 3), is ("filterCutoff", 3200), is ("drive", 2) },
          { { srcAftertouch, dstOsc1Dcw } } },
        { "tide_bed.xml",
          { { "LFO", "0.1 hz" }, { "MOD", "cutoff + DCW" }, { "ATTACK", "500 ms" }, { "RELEASE", "1 s" }, { "SUB", "-9 db" }, { "ROLE", "bed" } },
          { is ("lfo1Rate", 0.1f), is ("lfo1Sync", 0), above0 ("lfo1Depth"), is ("ampAttack", 0.5f), is ("ampRelease", 1), is ("subLevel", -9) },
          { { srcLfo, dstCutoff }, { srcLfo, dstOsc1Dcw } } },
    };
    return table;
}
} // namespace

//==============================================================================
TEST (FactoryPresets, ManifestListsSixtyFourPresetsWithTwoClauseDescriptions)
{
    const auto entries = manifestEntries();
    // Every render test below also expects 64, so this count ties them to the manifest.
    ASSERT_EQ (entries.size(), 64u);

    std::set<std::string> files;
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.xml);
        files.insert (entry.xml);
        const auto description = juce::String::fromUTF8 (entry.description.c_str());
        // The separator is compared as UTF-8 text with a space on each side.
        const auto separator = juce::String::fromUTF8 (" \xc2\xb7 ");
        EXPECT_EQ (description, description.toLowerCase());
        // An index above 0 means the separator is present and does not open the description;
        // matching the last index means it occurs only once.
        EXPECT_GT (description.indexOf (separator), 0);
        EXPECT_EQ (description.indexOf (separator), description.lastIndexOf (separator));
        // This rejects a description that ends with the separator once its trailing space is
        // trimmed.
        EXPECT_FALSE (description.endsWith (separator.trimEnd()));
        EXPECT_EQ (description, description.trim());
    }
    // The set drops duplicates, so this checks that the 64 file names are unique.
    EXPECT_EQ (files.size(), 64u);
}

TEST (FactoryPresets, EveryFileHasTheExactFormAndValuesWithinRange)
{
    // The listed definitions keep the definitions' own order, and each file must follow that order
    // exactly.
    std::vector<const ParameterDefinition*> listed;
    for (const auto& definition : parameterDefinitions())
        if (absentIds.count (definition.id) == 0)
            listed.push_back (&definition);
    ASSERT_EQ (listed.size(), 76u);

    // The header must match byte for byte, including the LF line endings that the carriage-return
    // check enforces.
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS>\n";

    for (const auto& entry : manifestEntries())
    {
        SCOPED_TRACE (entry.xml);
        const auto text = presetText (entry.xml);
        ASSERT_FALSE (text.empty());
        EXPECT_EQ (text.find ('\r'), std::string::npos);
        ASSERT_EQ (text.compare (0, header.size(), header), 0);
        // Ten bytes is the length of the closing tag with its newline, so the substring below is
        // in range.
        ASSERT_GE (text.size(), header.size() + 10);
        EXPECT_EQ (text.substr (text.size() - 10), "</PARAMS>\n");

        std::vector<std::string> lines;
        // Each piece runs up to the next newline; the closing "</PARAMS>" is the last one, hence
        // the count of listed + 1.
        for (size_t start = header.size(); start < text.size();)
        {
            const auto end = text.find ('\n', start);
            lines.push_back (text.substr (start, end - start));
            start = end + 1;
        }
        ASSERT_EQ (lines.size(), listed.size() + 1);

        for (size_t i = 0; i < listed.size(); ++i)
        {
            const auto& definition = *listed[i];
            SCOPED_TRACE (definition.id.toStdString());
            const auto [id, value] = splitParamLine (lines[i]);
            ASSERT_FALSE (id.empty()) << lines[i];
            EXPECT_EQ (id, definition.id.toStdString());
            ASSERT_TRUE (isDecimalNumber (value)) << lines[i];

            // Floats are written as decimals, choice indices and switches as whole numbers.
            const bool decimal = value.find ('.') != std::string::npos;
            // Only floating kinds may carry a decimal point, so "5" for a float or "1.0" for a
            // choice fails.
            EXPECT_EQ (decimal, definition.kind == ParameterKind::floating) << lines[i];

            const float number = std::stof (value);
            // Bounds come from each definition's range, compared as plain numbers.
            EXPECT_GE (number, definition.range.start) << lines[i];
            EXPECT_LE (number, definition.range.end) << lines[i];
        }
    }
}

TEST (FactoryPresets, FlagshipsHoldTheSettingsTheirSignaturesName)
{
    std::map<std::string, const juce::XmlElement*> signatures;
    int size = 0;
    const char* data = BinaryData::getNamedResource ("manifest_xml", size);
    ASSERT_NE (data, nullptr);
    const auto manifest = juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
    ASSERT_NE (manifest, nullptr);

    std::set<std::string> marked;
    for (auto* category : manifest->getChildWithTagNameIterator ("category"))
        for (auto* preset : category->getChildWithTagNameIterator ("preset"))
            if (preset->getStringAttribute ("flagship") == "1")
            {
                const auto xml = preset->getStringAttribute ("xml").toStdString();
                marked.insert (xml);
                signatures[xml] = preset;
            }

    std::set<std::string> tabled;
    for (const auto& flagship : flagships())
        tabled.insert (flagship.xml);
    // Equal sets mean every marked preset has a table row, and every row is marked in the
    // manifest.
    EXPECT_EQ (marked, tabled);

    for (const auto& flagship : flagships())
    {
        SCOPED_TRACE (flagship.xml);
        ASSERT_EQ (signatures.count (flagship.xml), 1u);

        std::vector<std::pair<std::string, std::string>> pairs;
        for (auto* signature : signatures[flagship.xml]->getChildWithTagNameIterator ("signature"))
            for (auto* pair : signature->getChildWithTagNameIterator ("pair"))
                pairs.emplace_back (pair->getStringAttribute ("label").toStdString(), pair->getStringAttribute ("value").toStdString());
        // Pairs are compared as a sequence, so both the order and the exact text matter.
        EXPECT_EQ (pairs, flagship.signature);

        const auto document = juce::XmlDocument::parse (juce::String::fromUTF8 (presetText (flagship.xml).c_str()));
        ASSERT_NE (document, nullptr);
        QuarvexAudioProcessor processor;
        ASSERT_TRUE (processor.applyStateXml (*document));
        const auto valueOf = [&] (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); };

        for (const auto& expected : flagship.values)
        {
            SCOPED_TRACE (expected.id);
            if (expected.check == Check::positive)
                EXPECT_GT (valueOf (expected.id), 0.0f);
            else
                EXPECT_NEAR (valueOf (expected.id), expected.value, 1.0e-4f * std::max (1.0f, std::abs (expected.value)));
        }

        for (const auto& slot : flagship.slots)
        {
            bool found = false;
            // The four mod slots are named mod1 to mod4. Any one of them with the right source and
            // destination and a positive amount satisfies the expectation.
            for (int s = 1; s <= 4; ++s)
            {
                const auto n = juce::String (s);
                found = found || ((int) valueOf ("mod" + n + "Source") == slot.source && (int) valueOf ("mod" + n + "Dest") == slot.destination
                                  && valueOf ("mod" + n + "Amount") > 0.0f);
            }
            EXPECT_TRUE (found) << "source " << slot.source << " -> destination " << slot.destination;
        }
    }
}

TEST (FactoryPresets, EveryPresetSoundsCleanlyAndStopsAfterItsRelease)
{
    const auto& all = renders();
    ASSERT_EQ (all.size(), 64u);

    for (const auto& render : all)
    {
        SCOPED_TRACE (render.entry.xml);
        ASSERT_TRUE (render.applied);
        EXPECT_TRUE (render.finite);
        // The peak must stay below full scale and still exceed 0.1.
        EXPECT_LT (render.peak, 1.0f);
        EXPECT_GT (render.peak, 0.1f);
        EXPECT_GT (render.earlyRmsDb, -30.0f);

        if (! isCategoryAllowedToRingOn (render.entry.category))
        {
            // Three seconds after the release, the peak over 0.1 s must be below -60 dB unless the
            // category may ring on.
            EXPECT_LT (render.tailPeakDb, -60.0f);
        }
    }
}

TEST (FactoryPresets, NoTwoPresetsSoundAlike)
{
    const auto& all = renders();
    float closest = 1.0e9f;
    std::string closestPair;

    // With 64 presets this compares 2016 pairs.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
        {
            const float distance = profileDistance (all[i], all[j]);
            if (distance < closest)
            {
                closest = distance;
                closestPair = all[i].entry.xml + " / " + all[j].entry.xml;
            }
            // Each pair must differ by more than 2 dB RMS across all 87 band values.
            EXPECT_GT (distance, 2.0f) << all[i].entry.xml << " and " << all[j].entry.xml;
        }

    // The closest pair is recorded even when every pair passes, which shows how much margin the
    // threshold has.
    RecordProperty ("closestPair", closestPair);
    RecordProperty ("closestDistanceDb", juce::String (closest, 2).toStdString());
}

TEST (FactoryPresets, CategoriesKeepTheirCharacter)
{
    // These extremes start outside any real level, so the first bass preset sets both.
    float loudestBass = -200.0f, quietestBass = 200.0f;

    for (const auto& render : renders())
    {
        const auto& category = render.entry.category;
        SCOPED_TRACE (render.entry.xml);

        // rfind at position 0 tests whether the category starts with "bass-".
        if (category.rfind ("bass-", 0) == 0)
        {
            loudestBass = std::max (loudestBass, render.heldRmsDb);
            quietestBass = std::min (quietestBass, render.heldRmsDb);
        }

        // Sub basses stay clean and low.
        if (category == "bass-sub")
        {
            EXPECT_LT (render.highShareDb, -40.0f);
        }

        // Leads sit above the bass register: nothing of note at the played note's own pitch.
        if (category == "leads")
        {
            // Note 36 is about 65 Hz, inside the band below 100 Hz, so a lead must keep that band
            // 20 dB under its total power.
            EXPECT_LT (render.lowShareDb, -20.0f);
        }

        // Plucks and percussion die away while the key is still held.
        if (category == "plucks" || category == "percussion")
        {
            // The level from 880 to 920 ms must be at least 20 dB under the level from 30 to 70
            // ms.
            EXPECT_LT (render.lateLevelDb, render.startLevelDb - 20.0f);
        }

        // Textures swell: louder late in the held note than right after it starts.
        if (category == "textures")
        {
            // The level from 880 to 920 ms must be more than 6 dB above the level just after the
            // start.
            EXPECT_GT (render.lateLevelDb, render.startLevelDb + 6.0f);
        }
    }

    // All bass categories together must stay within 6 dB of held RMS. With no bass presets the
    // difference is -400, which passes.
    EXPECT_LE (loudestBass - quietestBass, 6.0f);
}
