/*
 * Reads the preset manifest embedded in the binary resources into a Catalogue of categories and
 * entries, and looks up single factory presets there. Loading narrows step by step: load fetches
 * the resource, loadFromData drops a UTF-8 byte-order mark and decodes, loadFromText parses, and
 * the parsers in the anonymous namespace walk the root, then categories, then entries. A bad or
 * missing element is logged and parsing goes on, so a flawed manifest still yields every entry it
 * can. Whether each entry is available is decided by the check passed in, which load sets to
 * isEmbeddedPresetXml.
 */
#include "core/PresetCatalogue.h"

#include "BinaryData.h"
#include "core/StateAcceptance.h"

namespace quarvex::presets
{
namespace
{
// A signature has either no pairs or exactly this many; any other count is logged, but its pairs
// are kept.
constexpr int expectedSignaturePairs = 6;

// Element names are compared exactly (JUCE's own tag lookups ignore case).
template <typename Visit>
void forEachChildNamed (const juce::XmlElement& parent, const char* tagName, Visit&& visit)
{
    // Only direct children are visited, in document order; deeper elements of the same name are
    // ignored.
    for (auto* child : parent.getChildIterator())
        if (child->getTagName() == tagName)
            visit (*child);
}

void logProblem (const juce::String& message)
{
    juce::Logger::writeToLog ("preset manifest: " + message);
}

// "1", "t", "T", "y" or "Y" after leading white space; anything else, or nothing, is false.
bool readFlag (const juce::String& text)
{
    const auto first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

void parseSignaturePairs (const juce::XmlElement& signature, CatalogueEntry& entry)
{
    forEachChildNamed (signature, "pair", [&entry] (const juce::XmlElement& pair)
    {
        // A pair missing an attribute gets an empty label or value rather than being dropped.
        entry.signature.emplace_back (pair.getStringAttribute ("label"), pair.getStringAttribute ("value"));
    });

    const auto count = (int) entry.signature.size();

    // A wrong count is only reported; the pairs already added stay in the entry.
    if (count != 0 && count != expectedSignaturePairs)
        logProblem ("'" + entry.displayName + "' has " + juce::String (count)
                    + " signature pairs (expected 0 or " + juce::String (expectedSignaturePairs) + ")");
}

CatalogueEntry parseManifestEntry (const juce::XmlElement& element,
                                   const Catalogue::AvailabilityCheck& isAvailable)
{
    CatalogueEntry entry;
    entry.xml = element.getStringAttribute ("xml");
    entry.displayName = element.getStringAttribute ("displayName");
    entry.flagship = readFlag (element.getStringAttribute ("flagship"));

    if (entry.xml.isEmpty())
        logProblem ("entry '" + entry.displayName + "' missing xml attribute");

    if (entry.displayName.isEmpty())
        logProblem ("entry with xml='" + entry.xml + "' missing displayName attribute");

    // For repeated children, a later description or preview replaces the earlier one, while
    // several signature elements add their pairs together.
    for (auto* child : element.getChildIterator())
    {
        const auto& tag = child->getTagName();

        if (tag == "description")
            entry.description = child->getAllSubText().trim();
        else if (tag == "signature")
            parseSignaturePairs (*child, entry);
        else if (tag == "preview")
            entry.previewSrc = child->getStringAttribute ("src");
    }

    // An empty xml attribute or a missing check marks the entry unavailable without calling the
    // check. Either way the entry stays in its category.
    entry.available = entry.xml.isNotEmpty() && isAvailable != nullptr && isAvailable (entry.xml);

    if (! entry.available)
        logProblem ("referenced xml '" + entry.xml + "' not available " + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94"))
                    + " entry '" + entry.displayName + "' marked unavailable");

    return entry;
}

CatalogueCategory parseManifestCategory (const juce::XmlElement& element,
                                         const Catalogue::AvailabilityCheck& isAvailable)
{
    CatalogueCategory category;
    category.id = element.getStringAttribute ("id");
    category.name = element.getStringAttribute ("name");
    // Text that is not a number reads as 0.
    category.displayCount = element.getStringAttribute ("displayCount").getIntValue();

    if (category.id.isEmpty())
        logProblem ("category missing id");

    if (category.name.isEmpty())
        logProblem ("category '" + category.id + "' missing name");

    forEachChildNamed (element, "preset", [&] (const juce::XmlElement& child)
    {
        category.entries.push_back (parseManifestEntry (child, isAvailable));
    });

    return category;
}

Catalogue parseManifestRoot (const juce::XmlElement& root,
                             const Catalogue::AvailabilityCheck& isAvailable)
{
    Catalogue catalogue;

    // The tag is compared exactly, and any other root gives an empty catalogue.
    if (root.getTagName() != "presetManifest")
    {
        logProblem ("root element is '" + root.getTagName() + "', expected 'presetManifest'");
        return catalogue;
    }

    forEachChildNamed (root, "category", [&] (const juce::XmlElement& child)
    {
        catalogue.categories.push_back (parseManifestCategory (child, isAvailable));
    });

    return catalogue;
}
} // namespace

Catalogue Catalogue::load()
{
    int size = 0;
    // The resource table fills in size. A missing resource gives null data, which loadFromData
    // reports.
    const auto* data = BinaryData::getNamedResource ("manifest_xml", size);
    return loadFromData (data, size, isEmbeddedPresetXml);
}

Catalogue Catalogue::loadFromData (const void* data, int sizeInBytes, const AvailabilityCheck& isAvailable)
{
    if (data == nullptr || sizeInBytes <= 0)
    {
        logProblem ("manifest_xml not embedded in BinaryData");
        return {};
    }

    auto* text = static_cast<const char*> (data);

    // The size guard keeps the three-byte mark check from reading past a shorter block.
    if (sizeInBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        sizeInBytes -= 3;
    }

    // Decoded with an explicit length, so the bytes need no terminating zero.
    return loadFromText (juce::String::fromUTF8 (text, sizeInBytes), isAvailable);
}

Catalogue Catalogue::loadFromText (const juce::String& manifestText, const AvailabilityCheck& isAvailable)
{
    // A byte-order mark that survived decoding would stand before the declaration.
    const auto text = manifestText.startsWithChar ((juce::juce_wchar) 0xfeff) ? manifestText.substring (1)
                                                                               : manifestText;
    const auto root = quarvex::state::parseDocument (text);

    if (root == nullptr)
    {
        logProblem ("failed to parse embedded manifest_xml");
        return {};
    }

    return parseManifestRoot (*root, isAvailable);
}

std::vector<const CatalogueEntry*> Catalogue::allEntries() const
{
    std::vector<const CatalogueEntry*> result;
    // Counting first lets the result be reserved once.
    result.reserve ((size_t) totalEntryCount());

    for (const auto& category : categories)
        for (const auto& entry : category.entries)
            result.push_back (&entry);

    return result;
}

int Catalogue::totalEntryCount() const
{
    int total = 0;

    for (const auto& category : categories)
        total += (int) category.entries.size();

    return total;
}

bool isEmbeddedPresetXml (const juce::String& xmlFileName)
{
    if (xmlFileName.isEmpty())
        return false;

    int size = 0;
    // Resource names have underscores where the file name has dots, so murk_line.xml is looked up
    // as murk_line_xml.
    const auto* data = BinaryData::getNamedResource (xmlFileName.replace (".", "_").toRawUTF8(), size);
    return data != nullptr && size > 0;
}

std::unique_ptr<juce::XmlElement> embeddedPresetDocument (const juce::String& xmlFileName)
{
    if (xmlFileName.isEmpty())
        return nullptr;

    int size = 0;
    const char* data = BinaryData::getNamedResource (xmlFileName.replace (".", "_").toRawUTF8(), size);

    if (data == nullptr || size <= 0)
        return nullptr;

    auto document = quarvex::state::parseDocument (juce::String::fromUTF8 (data, size));

    // Text that parses as XML but is not a parameter document is refused as well, so callers never
    // load it.
    if (document == nullptr || ! quarvex::state::isParameterDocument (*document))
        return nullptr;

    return document;
}
} // namespace quarvex::presets
