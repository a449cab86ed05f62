// Writes the engine's reference renders (tests/engine/ReferenceRenders.h) into
// tests/engine/reference, for the test that checks the engine still renders them.
// Run it only from an engine whose output is known to be right.
//
// Usage: quarvex_reference_renders [output folder], from the folder it was built in
// (build/release/bench), as the tests run from theirs.

#include "tests/engine/ReferenceRenders.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>

int main (int argc, char** argv)
{
    // A host runs the engine with denormals flushed; so do the renders.
    juce::ScopedNoDenormals noDenormals;

    // The source tree is found from this program's compiled-in path of ReferenceRenders.h,
    // which a compiler cache may have made relative to the build folder.
    if (! reference::sourceFolder().getChildFile ("resources/presets").isDirectory())
    {
        std::fprintf (stderr, "source tree not found from %s: run this from the folder it was built in\n",
                      juce::File::getCurrentWorkingDirectory().getFullPathName().toRawUTF8());
        return 1;
    }

    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : reference::dataFile (reference::cases().front()).getParentDirectory();

    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& c : reference::cases())
    {
        const auto kept = reference::render (c);
        const auto file = folder.getChildFile (juce::String (c.name) + ".f32");

        if (kept.empty() || ! reference::writeData (file, kept))
        {
            std::fprintf (stderr, "case %s: no render written\n", c.name);
            return 1;
        }

        std::printf ("%s: %zu values\n", file.getFullPathName().toRawUTF8(), kept.size());
    }

    return 0;
}
