// quarvex_previews OUTPUT_FOLDER
// Renders every factory preset of the embedded manifest and writes its preview picture,
// under the name the manifest gives, into OUTPUT_FOLDER. Exits with 1 when a picture
// could not be made.

#include "PresetPreview.h"

#include "core/PresetCatalogue.h"
#include "ui/views/PreviewImageCache.h"

#include <iostream>

namespace
{
// The PNG is written to a temporary file beside the target and then moved over it, so a failed
// write leaves any earlier file in place. The function also fails when the folder cannot be
// created.
bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

int main (int argc, char* argv[])
{
    // A wrong argument count exits with 2, which is kept apart from the exit code 1 used for
    // failed pictures.
    if (argc != 2)
    {
        std::cerr << "usage: quarvex_previews OUTPUT_FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // A relative OUTPUT_FOLDER is resolved against the working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto catalogue = quarvex::presets::Catalogue::load();
    int written = 0, failed = 0;

    for (const auto* entry : catalogue.allEntries())
    {
        // Entries without a preview name are skipped and count as neither written nor failed.
        if (entry->previewSrc.isEmpty())
            continue;

        // A name that fails isSafePreviewName is not rendered and counts as a failure.
        const auto picture = quarvex::ui::views::isSafePreviewName (entry->previewSrc)
                                 ? quarvex::previews::paintPresetPreview (entry->xml)
                                 : juce::Image();

        if (! picture.isValid())
        {
            std::cerr << "quarvex_previews: cannot make " << entry->previewSrc << " for " << entry->xml << "\n";
            ++failed;
            continue;
        }

        if (! writePng (picture, folder.getChildFile (entry->previewSrc)))
        {
            std::cerr << "quarvex_previews: cannot write " << folder.getChildFile (entry->previewSrc).getFullPathName() << "\n";
            ++failed;
            continue;
        }

        ++written;
    }

    std::cout << "quarvex_previews: " << written << " pictures in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s\n";
    // The program exits with 0 only if at least one picture was written and none failed.
    return failed == 0 && written > 0 ? 0 : 1;
}
