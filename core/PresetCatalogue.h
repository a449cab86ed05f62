#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quarvex::presets
{

// One factory preset as the manifest describes it.
struct CatalogueEntry
{
    juce::String xml;           // the preset's file name, e.g. "murk_line.xml"
    juce::String displayName;
    bool flagship = false;
    juce::String description;
    std::vector<std::pair<juce::String, juce::String>> signature;   // (label, value)
    juce::String previewSrc;    // an image file name looked up on disk, not embedded
    bool available = false;     // the preset's XML is in the resource table
};

struct CatalogueCategory
{
    juce::String id;
    juce::String name;
    int displayCount = 0;       // read and kept; no view shows it
    std::vector<CatalogueEntry> entries;
};

// The parsed, read-only form of the preset manifest. Views hold pointers to its entries,
// so a catalogue is never changed after loading.
struct Catalogue
{
    // Tells whether the preset named by a manifest "xml" attribute can be loaded.
    using AvailabilityCheck = std::function<bool (const juce::String& xmlFileName)>;

    // The embedded manifest ("manifest_xml"); empty when it is missing or unreadable.
    // Problems are written to juce::Logger; parsing never stops at a bad element.
    static Catalogue load();

    // The same parsing on manifest bytes (UTF-8, a byte-order mark is skipped). Null data or
    // a size of 0 counts as a missing manifest.
    static Catalogue loadFromData (const void* data, int sizeInBytes,
                                   const AvailabilityCheck& isAvailable);

    // The same parsing on manifest text.
    static Catalogue loadFromText (const juce::String& manifestText,
                                   const AvailabilityCheck& isAvailable);

    // Every entry: categories in order, each category's entries in order.
    std::vector<const CatalogueEntry*> allEntries() const;

    // The number of entries over all categories, available or not.
    int totalEntryCount() const;

    std::vector<CatalogueCategory> categories;
};

// True when xmlFileName is not empty and the resource named after it (every "." replaced
// by "_") exists with a size above 0.
bool isEmbeddedPresetXml (const juce::String& xmlFileName);

// The embedded factory preset of that XML file name as a parameter document, or nullptr when
// it is missing, empty, or does not parse as one (then nothing may be loaded or reported as
// loaded).
std::unique_ptr<juce::XmlElement> embeddedPresetDocument (const juce::String& xmlFileName);

} // namespace quarvex::presets
