#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <list>
#include <map>

namespace quarvex::ui::views
{
// Preview pictures of the factory presets are not embedded: the manifest names a file in the
// "presets/previews" folder that is installed with the program, and only there is it looked
// for. The VST3 plug-in carries the folder inside its bundle, beside the folder of its shared
// library (Quarvex.vst3/Contents/presets/previews for Quarvex.vst3/Contents/x86_64-linux/
// Quarvex.so); the standalone program has it beside its executable (presets/previews in the
// executable's folder). The working directory and the folders above these are never searched,
// so a picture left there cannot stand in for the real one.

// True for a relative name without "..", "~" or a backslash; the name may hold sub-folders.
bool isSafePreviewName (const juce::String& src);

// The file of the module this code runs in: the loaded plug-in's shared library, or the
// executable when the code is part of the program itself. Empty when it cannot be told.
juce::File ownModuleFile();

// The previews folder installed with a module: "presets/previews" in the bundle's Contents
// folder when the module lies in <name>.vst3/Contents/<architecture>/, else in the module's
// own folder. Empty for an empty module file.
juce::File previewFolderForModule (const juce::File& moduleFile);

// The preview file for a name in the previews folder of a module (by default this code's
// own), or an empty File. It counts when it exists, is not a directory and, with links
// resolved, still lies inside that folder. An unsafe name finds nothing and touches no file.
juce::File findPreviewImageFile (const juce::String& src);
juce::File findPreviewImageFile (const juce::String& src, const juce::File& moduleFile);

// The largest preview file read, and the largest picture decoded.
inline constexpr juce::int64 maxPreviewFileBytes = 2 * 1024 * 1024;
inline constexpr int maxPreviewSide = 2048;

// The decoded picture, or a null image unless the file is a regular file of at most 2 MiB
// whose PNG signature and header give a size of at most 2048 x 2048; these are checked
// before anything is decoded.
juce::Image readPreviewImage (const juce::File& file);

// The picture in the bytes of a PNG file, or a null image. Damaged or hostile bytes of any
// kind (cut short, wrong checksums, a broken compressed stream, an impossible header, a size
// above 2048 x 2048) give a null image; nothing is decoded through JUCE's image readers.
juce::Image decodePreviewPng (const void* data, size_t size);

// The detail panel draws a preview into 208 x 64 at most, at up to 150 %: a picture is kept at
// no more than 312 x 96 pixels, which is all it can show.
inline constexpr int maxKeptPreviewWidth = 312;
inline constexpr int maxKeptPreviewHeight = 96;

// The picture reduced to fit maxKeptPreviewWidth x maxKeptPreviewHeight, its proportions kept
// (each pixel the average of the pixels it covers); a picture that fits is returned as it is.
juce::Image fitPreviewForDisplay (const juce::Image& picture);

// Finds and decodes each preview once and keeps it, reduced to the size it is shown at (a miss
// is kept too). What it keeps is bounded: past maxHeldBytes, the pictures used longest ago go
// first, and are read again when they are asked for again.
class PreviewImageCache
{
public:
    using Finder = std::function<juce::File (const juce::String& src)>;

    // Room for every factory preview at its largest, and then some.
    static constexpr size_t maxHeldBytes = 8 * 1024 * 1024;

    PreviewImageCache();
    explicit PreviewImageCache (Finder finderToUse);

    juce::Image get (const juce::String& src);

    // What the cache holds: its pictures' pixels and a share for each entry.
    size_t getHeldBytes() const noexcept { return heldBytes; }
    size_t getHeldEntries() const noexcept { return entries.size(); }

private:
    struct Entry
    {
        juce::String src;
        juce::Image image;
        size_t bytes = 0;
    };

    Finder finder;
    std::list<Entry> entries;   // the one used last first
    std::map<juce::String, std::list<Entry>::iterator> index;
    size_t heldBytes = 0;

    JUCE_DECLARE_NON_COPYABLE (PreviewImageCache)
};
} // namespace quarvex::ui::views
