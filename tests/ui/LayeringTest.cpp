// The source folders depend downward only: each may include its own headers and those of the
// floors below it, never one above. Read from the source tree itself.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>
#include <map>

namespace
{
// Each folder and the project folders its files may include, lowest floor first. The editor
// and the browser stand on one floor, and only the editor knows the browser.
const std::map<juce::String, juce::StringArray> allowedIncludes {
    { "engine", { "engine" } },
    { "core", { "engine", "core" } },
    { "ui/lookandfeel", { "engine", "core", "ui/lookandfeel" } },
    { "ui/widgets", { "engine", "core", "ui/lookandfeel", "ui/widgets" } },
    { "ui/matrix", { "engine", "core", "ui/lookandfeel", "ui/widgets", "ui/matrix" } },
    { "ui/cards", { "engine", "core", "ui/lookandfeel", "ui/widgets", "ui/matrix", "ui/cards" } },
    { "ui/views", { "engine", "core", "ui/lookandfeel", "ui/widgets", "ui/matrix", "ui/cards", "ui/views" } },
    { "ui/editor", { "engine", "core", "ui/lookandfeel", "ui/widgets", "ui/matrix", "ui/cards", "ui/views", "ui/editor" } },
};

// The project folder an include names ("ui/widgets" for "ui/widgets/KnobWidget.h"), or nothing
// for a header from elsewhere.
juce::String folderOfInclude (const juce::String& included)
{
    for (const auto& [folder, allowed] : allowedIncludes)
        if (included.startsWith (folder + "/") && ! included.substring (folder.length() + 1).containsChar ('/'))
            return folder;

    return {};
}

// Every quoted include of the files in the folder (not below it), as "file: include".
juce::StringArray quotedIncludes (const juce::File& folder)
{
    juce::StringArray found;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.h;*.cpp", juce::File::findFiles))
    {
        juce::StringArray lines;
        entry.getFile().readLines (lines);

        for (const auto& line : lines)
            if (line.trimStart().startsWith ("#include \""))
                found.add (entry.getFile().getFileName() + ": " + line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    }

    return found;
}
} // namespace

TEST (Layering, EachFolderIncludesOnlyItsOwnFloorAndTheOnesBelow)
{
    const juce::File source (QUARVEX_SOURCE_DIR);

    for (const auto& [folder, allowed] : allowedIncludes)
    {
        const auto includes = quotedIncludes (source.getChildFile (folder));
        EXPECT_FALSE (includes.isEmpty()) << folder << " has no sources";

        for (const auto& include : includes)
        {
            const auto included = include.fromFirstOccurrenceOf (": ", false, false);
            const auto includedFolder = folderOfInclude (included);

            // A header beside the file, or a generated one of the build, is not a floor of its own.
            if (includedFolder.isEmpty())
            {
                EXPECT_FALSE (included.startsWith ("..")) << folder << "/" << include;
                continue;
            }

            EXPECT_TRUE (allowed.contains (includedFolder)) << folder << "/" << include;
        }
    }

    // The table covers every folder with sources.
    for (const auto& entry : juce::RangedDirectoryIterator (source.getChildFile ("ui"), false, "*", juce::File::findDirectories))
        EXPECT_EQ (allowedIncludes.count ("ui/" + entry.getFile().getFileName()), 1u) << entry.getFile().getFileName();
}
