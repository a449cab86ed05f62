// quarvex_previews OUTPUT_FOLDER
// Renders every factory preset of the embedded manifest and writes its preview picture,
// under the name the manifest gives, into OUTPUT_FOLDER. Exits with 1 when a picture
// could not be made.

#include "PresetPreview.h"

#include "BinaryData.h"
#include "core/PresetCatalogue.h"
#include "core/QuarvexAudioProcessor.h"
#include "core/StateDocument.h"
#include "ui/views/PreviewImageCache.h"

#include <iostream>

namespace
{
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

std::unique_ptr<juce::XmlElement> presetDocument (const juce::String& xmlFileName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (xmlFileName.replace (".", "_").toRawUTF8(), size);
    return data != nullptr && size > 0 ? quarvex::state::parseDocument (juce::String::fromUTF8 (data, size)) : nullptr;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quarvex_previews OUTPUT_FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto catalogue = quarvex::presets::Catalogue::load();
    int written = 0, failed = 0;

    for (const auto* entry : catalogue.allEntries())
    {
        if (entry->previewSrc.isEmpty())
            continue;

        const auto document = presetDocument (entry->xml);

        if (! quarvex::ui::views::isSafePreviewName (entry->previewSrc) || document == nullptr)
        {
            std::cerr << "quarvex_previews: cannot make " << entry->previewSrc << " for " << entry->xml << "\n";
            ++failed;
            continue;
        }

        QuarvexAudioProcessor processor;

        if (! processor.applyStateXml (*document))
        {
            std::cerr << "quarvex_previews: " << entry->xml << " does not apply\n";
            ++failed;
            continue;
        }

        const auto picture = quarvex::previews::paintPreview (quarvex::previews::renderHeldNote (processor));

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
    return failed == 0 && written > 0 ? 0 : 1;
}
