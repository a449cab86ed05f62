/*
 * Tests the preset catalogue loader by feeding manifest bytes through Catalogue::loadFromData with
 * an availability check that rejects only "gone.xml". Each test captures the log with
 * ScopedLogCapture and checks both the exact messages and what the catalogue kept. Problems are
 * logged rather than thrown, and incomplete categories and entries stay in the catalogue with
 * empty fields. The tests cover lenient reading of flagship and displayCount, running signature
 * pair counts, manifest-order listing through allEntries, and the shipped manifest.
 */
#include "core/PresetCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using quarvex::presets::Catalogue;
using quarvex::presets::CatalogueEntry;

namespace
{
// Every preset is available except "gone.xml".
bool fixtureAvailability (const juce::String& xml) { return xml != "gone.xml"; }

// Every load in these tests goes through fixtureAvailability, so an entry naming "gone.xml", or
// one with no xml at all, comes out with available false.
Catalogue loadBytes (const std::string& bytes)
{
    return Catalogue::loadFromData (bytes.data(), (int) bytes.size(), fixtureAvailability);
}

// Wraps a body in the declaration and a presetManifest root of version 1. An empty body is still a
// valid manifest, which loads with no categories and no messages.
std::string manifest (const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<presetManifest version=\"1\">\n" + body + "\n</presetManifest>\n";
}

// The separator inside each "not available" message, kept as raw bytes so the expected std::string
// messages compare byte for byte with the logged ones.
const std::string emDash = "\xe2\x80\x94";

// A signature pair as plain std::strings, with == so that whole vectors of pairs can be compared
// in EXPECT_EQ.
struct Pair
{
    std::string label, value;
    bool operator== (const Pair& other) const { return label == other.label && value == other.value; }
};

// Copies the entry's signature in its stored order, turning each juce::String into a std::string
// so it can be checked against a list of literals.
std::vector<Pair> pairsOf (const CatalogueEntry& entry)
{
    std::vector<Pair> result;
    for (const auto& [label, value] : entry.signature)
        result.push_back ({ label.toStdString(), value.toStdString() });
    return result;
}
} // namespace

// Each case states the ordered list of messages, the number of categories kept and the total
// number of entries kept, so a problem that drops too much or logs twice fails.
TEST (PresetCatalogue, LogsEachManifestProblemExactlyAndKeepsWhatItRead)
{
    struct Case
    {
        const char* what;
        const char* bytes;    // null: no manifest at all
        std::vector<std::string> messages;
        size_t categories;
        int entries;
    };

    // three, one and six pairs. Six and zero are the only counts that log nothing, and combining
    // the fragments shows how the count runs across several signature elements.
    const std::string three = "<signature><pair label=\"A\" value=\"1\"/><pair label=\"B\" value=\"2\"/><pair label=\"C\" value=\"3\"/></signature>";
    const std::string one = "<signature><pair label=\"G\" value=\"7\"/></signature>";
    const std::string six = "<signature><pair label=\"A\" value=\"1\"/><pair label=\"B\" value=\"2\"/><pair label=\"C\" value=\"3\"/>"
                            "<pair label=\"D\" value=\"4\"/><pair label=\"E\" value=\"5\"/><pair label=\"F\" value=\"6\"/></signature>";
    // Puts the presets inside one complete category, so any message a case logs comes from the
    // entry level alone.
    const auto wrap = [] (const std::string& presets)
    { return manifest ("<category id=\"bass\" name=\"BASS\" displayCount=\"1\">" + presets + "</category>"); };

    // The cases below hold c_str pointers into these strings, so this vector must outlive them and
    // must not be changed while they are in use.
    const std::vector<std::string> texts = {
        manifest (""),
        "<presetManifest><category id=\"a\" name=\"A\"><preset",
        "this is not xml",
        "<?xml version=\"1.0\"?><presets><category id=\"a\" name=\"A\"/></presets>",
        manifest ("<category name=\"A\"><preset xml=\"a.xml\" displayName=\"a\"/></category>"),
        manifest ("<category id=\"bass\" displayCount=\"2\"/>"),
        manifest ("<category/>"),
        wrap ("<preset displayName=\"murk line\" flagship=\"1\"/>"),
        wrap ("<preset xml=\"murk_line.xml\"/>"),
        wrap ("<preset xml=\"gone.xml\" displayName=\"gone\"/>"),
        wrap ("<preset xml=\"murk_line.xml\" displayName=\"murk line\">" + three + "</preset>"),
        wrap ("<preset xml=\"murk_line.xml\" displayName=\"murk line\">" + three + three + "</preset>"),
        wrap ("<preset xml=\"murk_line.xml\" displayName=\"murk line\">" + six + one + "</preset>"),
        wrap ("<preset xml=\"murk_line.xml\" displayName=\"murk line\"><signature/>" + six + "</preset>"),
        wrap ("<preset xml=\"gone.xml\">" + one + "</preset>"),
    };

    // Category problems keep the category. A category without an id still counts its entry (1, 1),
    // while one without a name but with no presets counts (1, 0). An entry without xml logs twice:
    // first the missing attribute, then the availability check that fails on ''. The last case
    // fixes the order within one entry: displayName, then the signature count, then availability.
    const std::vector<Case> cases = {
        { "no manifest", nullptr, { "preset manifest: manifest_xml not embedded in BinaryData" }, 0, 0 },
        { "empty manifest", "", { "preset manifest: manifest_xml not embedded in BinaryData" }, 0, 0 },
        { "valid, no categories", texts[0].c_str(), {}, 0, 0 },
        { "unclosed element", texts[1].c_str(), { "preset manifest: failed to parse embedded manifest_xml" }, 0, 0 },
        { "not xml", texts[2].c_str(), { "preset manifest: failed to parse embedded manifest_xml" }, 0, 0 },
        { "wrong root", texts[3].c_str(), { "preset manifest: root element is 'presets', expected 'presetManifest'" }, 0, 0 },
        { "category without id", texts[4].c_str(), { "preset manifest: category missing id" }, 1, 1 },
        { "category without name", texts[5].c_str(), { "preset manifest: category 'bass' missing name" }, 1, 0 },
        { "category without either", texts[6].c_str(),
          { "preset manifest: category missing id", "preset manifest: category '' missing name" }, 1, 0 },
        { "entry without xml", texts[7].c_str(),
          { "preset manifest: entry 'murk line' missing xml attribute",
            "preset manifest: referenced xml '' not available " + emDash + " entry 'murk line' marked unavailable" }, 1, 1 },
        { "entry without displayName", texts[8].c_str(),
          { "preset manifest: entry with xml='murk_line.xml' missing displayName attribute" }, 1, 1 },
        { "entry not embedded", texts[9].c_str(),
          { "preset manifest: referenced xml 'gone.xml' not available " + emDash + " entry 'gone' marked unavailable" }, 1, 1 },
        { "three signature pairs", texts[10].c_str(),
          { "preset manifest: 'murk line' has 3 signature pairs (expected 0 or 6)" }, 1, 1 },
        // The count is the entry's running total after each signature element.
        { "three then three pairs", texts[11].c_str(),
          { "preset manifest: 'murk line' has 3 signature pairs (expected 0 or 6)" }, 1, 1 },
        { "six then one pair", texts[12].c_str(),
          { "preset manifest: 'murk line' has 7 signature pairs (expected 0 or 6)" }, 1, 1 },
        { "empty then six pairs", texts[13].c_str(), {}, 1, 1 },
        { "several problems in one entry, in order", texts[14].c_str(),
          { "preset manifest: entry with xml='gone.xml' missing displayName attribute",
            "preset manifest: '' has 1 signature pairs (expected 0 or 6)",
            "preset manifest: referenced xml 'gone.xml' not available " + emDash + " entry '' marked unavailable" }, 1, 1 },
    };

    // A fresh capture for each case, so messages from earlier cases never reach the comparison.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedLogCapture log;
        // A null pointer cannot go through loadBytes, so it is passed straight in with a size of
        // zero. It logs the same message as an empty string.
        const auto catalogue = c.bytes == nullptr ? Catalogue::loadFromData (nullptr, 0, fixtureAvailability)
                                                  : loadBytes (c.bytes);

        EXPECT_EQ (log.messages(), c.messages);
        EXPECT_EQ (catalogue.categories.size(), c.categories);
        EXPECT_EQ (catalogue.totalEntryCount(), c.entries);
    }
}

// Entries missing a file, or whose file is unavailable, are kept with their other fields rather
// than dropped.
TEST (PresetCatalogue, IncompleteCategoriesAndEntriesStayWithEmptyFields)
{
    ScopedLogCapture log;
    const auto catalogue = loadBytes (manifest (
        "<category name=\"NO ID\">"
        "  <preset displayName=\"no file\" flagship=\"1\"><description>kept</description></preset>"
        "  <preset xml=\"gone.xml\" displayName=\"gone\"><preview src=\"gone_preview.png\"/></preset>"
        "  <preset xml=\"three.xml\" displayName=\"three\">"
        "    <signature><pair label=\"A\" value=\"1\"/><pair label=\"B\"/><pair value=\"3\"/></signature>"
        "  </preset>"
        "</category>"));

    ASSERT_EQ (catalogue.categories.size(), 1u);
    const auto& category = catalogue.categories[0];
    EXPECT_EQ (category.id, "");
    EXPECT_EQ (category.name, "NO ID");
    ASSERT_EQ (category.entries.size(), 3u);

    const auto& noFile = category.entries[0];
    EXPECT_EQ (noFile.xml, "");
    EXPECT_EQ (noFile.displayName, "no file");
    EXPECT_TRUE (noFile.flagship);
    EXPECT_EQ (noFile.description, "kept");
    EXPECT_FALSE (noFile.available);

    const auto& gone = category.entries[1];
    EXPECT_FALSE (gone.available);
    EXPECT_EQ (gone.previewSrc, "gone_preview.png");

    const auto& three = category.entries[2];
    EXPECT_TRUE (three.available);
    // A pair missing either attribute is kept with an empty string and still counts toward the
    // three.
    EXPECT_EQ (pairsOf (three), (std::vector<Pair> { { "A", "1" }, { "B", "" }, { "", "3" } }));

    // The five messages are: the category missing its id, 'no file' missing xml, the availability
    // of '' failing, gone.xml being unavailable, and 'three' having 3 pairs.
    EXPECT_EQ (log.messages().size(), 5u);
}

// In these cases an attribute counts as set when its first character after white space is 1, t or
// y in either case. "10" passes and "on" fails, and an absent, empty or blank attribute is false.
TEST (PresetCatalogue, ReadsFlagshipFromTheFirstCharacterAfterWhiteSpace)
{
    struct Case
    {
        const char* attribute;   // as written in the XML; null: attribute absent
        bool flagship;
    };

    const std::vector<Case> cases = {
        { "yes", true }, { " true", true }, { "1", true }, { "T", true }, { "Y", true }, { "&#9;&#10;y", true }, { "10", true },
        { "on", false }, { "0", false }, { "", false }, { nullptr, false }, { "false", false }, { "no", false }, { " ", false },
    };

    // Builds one preset per case, named p0, p1 and so on, in case order, so that entries[i]
    // answers cases[i]. An absent attribute is left out of the element entirely.
    std::string presets;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        presets += "<preset xml=\"p" + std::to_string (i) + ".xml\" displayName=\"p" + std::to_string (i) + "\"";
        if (cases[i].attribute != nullptr)
            presets += std::string (" flagship=\"") + cases[i].attribute + "\"";
        presets += "/>";
    }

    ScopedLogCapture log;
    const auto catalogue = loadBytes (manifest ("<category id=\"c\" name=\"C\">" + presets + "</category>"));
    // No flagship value, however odd, produces a message.
    EXPECT_TRUE (log.messages().empty());

    ASSERT_EQ (catalogue.totalEntryCount(), (int) cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (catalogue.categories[0].entries[i].flagship, cases[i].flagship)
            << (cases[i].attribute != nullptr ? "\"" + std::string (cases[i].attribute) + "\"" : "absent");
}

// displayCount takes only the leading digits: "7 presets" gives 7 and "3.9" gives 3. No leading
// digit, an empty value or no attribute at all gives 0.
TEST (PresetCatalogue, ReadsDisplayCountFromLeadingDigits)
{
    struct Case
    {
        const char* attribute;   // null: attribute absent
        int displayCount;
    };

    const std::vector<Case> cases = {
        { "10", 10 }, { "7 presets", 7 }, { "3.9", 3 }, { "abc", 0 }, { "", 0 }, { nullptr, 0 },
    };

    std::string categories;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // Each category is left empty and differs only in its displayCount, so the categories line
        // up with the cases by index.
        categories += "<category id=\"c" + std::to_string (i) + "\" name=\"C\"";
        if (cases[i].attribute != nullptr)
            categories += std::string (" displayCount=\"") + cases[i].attribute + "\"";
        categories += "/>";
    }

    const auto catalogue = loadBytes (manifest (categories));

    ASSERT_EQ (catalogue.categories.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (catalogue.categories[i].displayCount, cases[i].displayCount)
            << (cases[i].attribute != nullptr ? "\"" + std::string (cases[i].attribute) + "\"" : "absent");
}

TEST (PresetCatalogue, ReadsDescriptionSignatureAndPreviewOfAnEntry)
{
    // A byte-order mark before the declaration, other element kinds and names in another case
    // among the known ones: all are passed over without a message.
    const std::string bytes = "\xef\xbb\xbf" + manifest (
        "<note>not a category</note>"
        "<Category id=\"upper\" name=\"UPPER\"><preset xml=\"x.xml\" displayName=\"x\"/></Category>"
        "<category id=\"bass-reese\" name=\"BASS \xc2\xb7 REESE\" displayCount=\"1\">"
        "  <comment/>"
        "  <Preset xml=\"y.xml\" displayName=\"y\"/>"
        "  <preset xml=\"murk_line.xml\" flagship=\"1\" displayName=\"murk line\">"
        "    <description>first, replaced</description>"
        "    <preview src=\"old.png\"/>"
        "    <description>\n      detuned saws &amp; a ladder \xc2\xb7 wheel opens the top\t \n    </description>"
        "    <signature><pair label=\"DETUNE\" value=\"+5\xc2\xa2\"/><Pair label=\"SKIPPED\" value=\"x\"/>"
        "      <pair label=\"CUTOFF\" value=\"700 hz\"/></signature>"
        "    <signature><pair label=\"DRIVE\" value=\"4 db\"/><pair label=\"SUB\" value=\"-6 db\"/>"
        "      <pair label=\"FILTER\" value=\"ladder\"/><pair label=\"MOD\" value=\"wheel top\"/></signature>"
        "    <preview src=\"previews/murk_line_preview.png\"/>"
        "  </preset>"
        "</category>");

    // The first signature holds two lower-case pair elements, because the capitalised Pair is
    // skipped. That makes two, which is logged. The second element brings the total to six, and
    // nothing more is logged.
    ScopedLogCapture log;
    const auto catalogue = loadBytes (bytes);

    // The split signature logs its running count once, after the first element.
    EXPECT_EQ (log.messages(), (std::vector<std::string> { "preset manifest: 'murk line' has 2 signature pairs (expected 0 or 6)" }));

    // Only the lower-case category survives. The capitalised Category and its preset are never
    // read.
    ASSERT_EQ (catalogue.categories.size(), 1u);
    const auto& category = catalogue.categories[0];
    EXPECT_EQ (category.id, "bass-reese");
    EXPECT_EQ (category.name.toStdString(), "BASS \xc2\xb7 REESE");
    EXPECT_EQ (category.displayCount, 1);
    // The capitalised Preset is skipped in the same way, leaving one entry.
    ASSERT_EQ (category.entries.size(), 1u);

    const auto& entry = category.entries[0];
    EXPECT_EQ (entry.xml, "murk_line.xml");
    EXPECT_EQ (entry.displayName, "murk line");
    EXPECT_TRUE (entry.flagship);
    EXPECT_TRUE (entry.available);
    // The later description replaces the first one. Surrounding white space and newlines are
    // trimmed, and the entity decodes to a plain ampersand.
    EXPECT_EQ (entry.description.toStdString(), "detuned saws & a ladder \xc2\xb7 wheel opens the top");
    // Of the two preview elements, the last one wins.
    EXPECT_EQ (entry.previewSrc, "previews/murk_line_preview.png");
    // Pairs from both signature elements are appended in document order, which gives the full six.
    EXPECT_EQ (pairsOf (entry), (std::vector<Pair> { { "DETUNE", "+5\xc2\xa2" }, { "CUTOFF", "700 hz" }, { "DRIVE", "4 db" },
                                                     { "SUB", "-6 db" }, { "FILTER", "ladder" }, { "MOD", "wheel top" } }));
}

// Three entries from categories a and b. The empty category in between adds none, even though its
// displayCount claims five.
TEST (PresetCatalogue, ListsAllEntriesInManifestOrder)
{
    ScopedLogCapture log;
    const auto catalogue = loadBytes (manifest (
        "<category id=\"a\" name=\"A\"><preset xml=\"a1.xml\" displayName=\"a1\"/><preset xml=\"gone.xml\" displayName=\"a2\"/></category>"
        "<category id=\"empty\" name=\"EMPTY\" displayCount=\"5\"/>"
        "<category id=\"b\" name=\"B\"><preset xml=\"b1.xml\" displayName=\"b1\"/></category>"));

    EXPECT_EQ (catalogue.totalEntryCount(), 3);

    const auto all = catalogue.allEntries();
    ASSERT_EQ (all.size(), 3u);
    // The pointers address the catalogue's own entries, unavailable ones included.
    EXPECT_EQ (all[0], &catalogue.categories[0].entries[0]);
    EXPECT_EQ (all[1], &catalogue.categories[0].entries[1]);
    EXPECT_EQ (all[2], &catalogue.categories[2].entries[0]);
    EXPECT_FALSE (all[1]->available);

    // A default-constructed catalogue has no categories, so both counts come out empty or zero.
    const Catalogue empty;
    EXPECT_TRUE (empty.allEntries().empty());
    EXPECT_EQ (empty.totalEntryCount(), 0);
}

// Only the exact resource name matches. A different case, a missing extension or a path prefix is
// refused, and so is an empty name.
TEST (PresetCatalogue, EmbeddedPresetTestUsesTheResourceName)
{
    EXPECT_TRUE (quarvex::presets::isEmbeddedPresetXml ("init_clean.xml"));
    for (const char* name : { "", "init_clean.XML", "init_clean", "no_such_preset.xml", "presets/init_clean.xml" })
        EXPECT_FALSE (quarvex::presets::isEmbeddedPresetXml (name)) << '"' << name << '"';
}

// The real manifest loads through Catalogue::load with no messages. Every category's displayCount
// equals its number of entries, there are eleven categories in a fixed order, and there are 64
// entries from "init clean" to "sonar ping".
TEST (PresetCatalogue, ShippedManifestLoadsCompleteAndSilently)
{
    ScopedLogCapture log;
    const auto catalogue = Catalogue::load();
    EXPECT_EQ (log.messages(), std::vector<std::string> {});

    std::vector<std::string> ids;
    for (const auto& category : catalogue.categories)
    {
        ids.push_back (category.id.toStdString());
        EXPECT_EQ (category.displayCount, (int) category.entries.size()) << category.id;
    }
    EXPECT_EQ (ids, (std::vector<std::string> { "init", "bass-reese", "bass-sub", "bass-mid", "bass-motion", "bass-resonant",
                                                "leads", "plucks", "textures", "percussion", "fx" }));

    EXPECT_EQ (catalogue.totalEntryCount(), 64);
    const auto all = catalogue.allEntries();
    ASSERT_EQ (all.size(), 64u);
    EXPECT_EQ (all.front()->displayName, "init clean");
    EXPECT_EQ (all.back()->displayName, "sonar ping");

    std::set<std::string> flagships;
    for (const auto* entry : all)
    {
        // For "murk_line.xml" the stem is "murk_line". The expected displayName is "murk line",
        // and the expected preview is "murk_line_preview.png", because replace returns a new
        // string and leaves the stem unchanged.
        const auto stem = entry->xml.upToLastOccurrenceOf (".xml", false, false);
        SCOPED_TRACE (entry->xml.toStdString());
        EXPECT_TRUE (entry->available);
        EXPECT_EQ (entry->displayName, stem.replace ("_", " "));
        EXPECT_EQ (entry->previewSrc, stem + "_preview.png");
        EXPECT_TRUE (entry->description.isNotEmpty());
        // Flagship entries carry exactly six signature pairs and all others carry none, which
        // matches the only counts the loader accepts without a message.
        EXPECT_EQ (entry->signature.size(), entry->flagship ? 6u : 0u);

        if (entry->flagship)
            flagships.insert (entry->xml.toStdString());
    }

    // The eight flagships, named by their files.
    EXPECT_EQ (flagships, (std::set<std::string> { "murk_line.xml", "constant_beat.xml", "foundation_sine.xml", "concrete_edge.xml",
                                                   "pulse_well.xml", "acid_runner.xml", "glass_cry.xml", "tide_bed.xml" }));
}
