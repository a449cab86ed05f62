#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

// Finds and decodes each preview once and keeps it (a miss is kept too).
class PreviewImageCache
{
public:
    using Finder = std::function<juce::File (const juce::String& src)>;

    PreviewImageCache();
    explicit PreviewImageCache (Finder finderToUse);

    juce::Image get (const juce::String& src);

private:
    Finder finder;
    std::map<juce::String, juce::Image> images;

    JUCE_DECLARE_NON_COPYABLE (PreviewImageCache)
};
} // namespace quarvex::ui::views
