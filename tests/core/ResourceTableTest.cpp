/*
 * Checks the generated resource table that embeds the typefaces, the preset manifest and the
 * presets. A lookup by name returns the data and writes its size. Unknown, empty and null names
 * return null and set the size to zero. A name whose hash collides with a real one is refused by
 * text comparison. The list of names follows the manifest's presets and then the manifest and the
 * six faces.
 */
#include "BinaryData.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

TEST (ResourceTable, HoldsTheSixTypefacesUnderTheirNames)
{
    const char* expected[] = { "FaceRegular_otf", "FaceItalic_otf", "FaceSemiBold_otf",
                               "FaceBold_otf", "FaceWideRegular_otf", "FaceWideBold_otf" };

    for (const auto* name : expected)
    {
        int size = -1;
        const char* data = BinaryData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        ASSERT_GT (size, 10000) << name;
        // OpenType with CFF outlines.
        EXPECT_EQ (std::string (data, 4), "OTTO") << name;
    }

    int regularSize = 0;
    // The lookup hands back the very pointer of the named symbol, and the size equals the
    // generated constant.
    EXPECT_EQ (BinaryData::getNamedResource ("FaceRegular_otf", regularSize), BinaryData::FaceRegular_otf);
    EXPECT_EQ (regularSize, BinaryData::FaceRegular_otfSize);
}

TEST (ResourceTable, UnknownEmptyAndNullNamesReturnNothing)
{
    for (const char* name : { "Face-Regular.otf", "FaceRegular.otf", "", "manifest.xml", static_cast<const char*> (nullptr) })
    {
        // Size starts non-zero so the check below shows that a failed lookup resets it to 0.
        int size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0);
    }
}

TEST (ResourceTable, NamesAreComparedNotJustTheirHashes)
{
    // Java-style string hash: "Ab" and "BC" collide (65 * 31 + 98 == 66 * 31 + 67), so a
    // name made of the same pieces swapped for their twins hashes like a real resource name.
    std::string twin = "FaceRegular_otf";
    int size = 0;
    ASSERT_NE (BinaryData::getNamedResource (twin.c_str(), size), nullptr);

    // Replace "Fa" by "G" + chr('a' - 31): same hash, different text.
    twin.replace (0, 2, std::string { 'G', (char) ('a' - 31) });
    size = 7;
    EXPECT_EQ (BinaryData::getNamedResource (twin.c_str(), size), nullptr);
    EXPECT_EQ (size, 0);
    // The generated table finds the twin, so the null above comes from comparing the text, not
    // from a different hash.
    EXPECT_NE (BinaryDataTable::getNamedResource (twin.c_str(), size), nullptr) << "the twin must collide in the generated table";
}

TEST (ResourceTable, HoldsThePresetsInManifestOrderThenTheManifestAndTheFaces)
{
    int size = 0;
    const char* manifest = BinaryData::getNamedResource ("manifest_xml", size);
    ASSERT_NE (manifest, nullptr);
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (manifest, size));
    ASSERT_NE (xml, nullptr);

    std::vector<std::string> expected;
    for (auto* category : xml->getChildWithTagNameIterator ("category"))
        for (auto* preset : category->getChildWithTagNameIterator ("preset"))
            expected.push_back (preset->getStringAttribute ("xml").replace (".", "_").toStdString());
    expected.insert (expected.end(), { "manifest_xml", "FaceRegular_otf", "FaceItalic_otf", "FaceSemiBold_otf",
                                       "FaceBold_otf", "FaceWideRegular_otf", "FaceWideBold_otf" });

    std::vector<std::string> actual (BinaryData::namedResourceList, BinaryData::namedResourceList + BinaryData::namedResourceListSize);
    EXPECT_EQ (actual, expected);
    // The manifest and the six faces make 7 entries, so the manifest lists 64 presets.
    EXPECT_EQ (actual.size(), 71u);

    // A preset is a few kilobytes of XML.
    const char* preset = BinaryData::getNamedResource ("pink_quarvex_xml", size);
    ASSERT_NE (preset, nullptr);
    EXPECT_GT (size, 1000);
    EXPECT_LT (size, 8000);
}
