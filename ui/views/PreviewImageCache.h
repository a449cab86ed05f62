#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace quarvex::ui::views
{
// Preview pictures of the factory presets are not embedded: the manifest names a file under
// "presets/previews", which is looked for beside the working directory and the program's
// own module file (the executable, or the loaded plug-in's shared library) and their parents.

// True for a relative name without "..", "~" or a backslash; the name may hold sub-folders.
bool isSafePreviewName (const juce::String& src);

// The first preview file found, or an empty File: for each folder from the working directory
// up to five levels above it, then from the module file (taken as a folder) up to seven
// levels above it, the candidate folder/presets/previews/src. A candidate counts when it
// exists, is not a directory and, with links resolved, still lies inside the previews folder
// it was joined to. An unsafe name finds nothing and touches no file.
juce::File findPreviewImageFile (const juce::String& src);
juce::File findPreviewImageFile (const juce::String& src, const juce::File& workingDirectory, const juce::File& moduleFile);

// The largest preview file read, and the largest picture decoded.
inline constexpr juce::int64 maxPreviewFileBytes = 2 * 1024 * 1024;
inline constexpr int maxPreviewSide = 2048;

// The decoded picture, or a null image unless the file is a regular file of at most 2 MiB
// whose PNG signature and header give a size of at most 2048 x 2048; these are checked
// before anything is decoded.
juce::Image readPreviewImage (const juce::File& file);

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
