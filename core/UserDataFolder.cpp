#include "core/UserDataFolder.h"

#include "core/FileReading.h"

namespace quarvex
{
juce::File userDataFolder()
{
   #if JUCE_LINUX || JUCE_BSD
    const juce::File home ("~");
    const auto userDirs = files::readRegularFile (juce::File ("~/.config/user-dirs.dirs"), maxUserDirsBytes);

    if (userDirs.outcome == files::FileContent::Outcome::read)
    {
        // JUCE's reading of the file: a line that begins with the name (after spaces), "$HOME"
        // taken as the home folder, the text after the first "=" without spaces and quotes.
        juce::StringArray lines;
        lines.addLines (juce::String::createStringFromData (userDirs.bytes.getData(), (int) userDirs.bytes.getSize()));

        for (const auto& entry : lines)
        {
            const auto line = entry.trimStart();

            if (! line.startsWith ("XDG_CONFIG_HOME"))
                continue;

            const auto path = line.replace ("$HOME", home.getFullPathName()).fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

            // JUCE would take any other text as a path from the working folder, which depends on
            // how the program was started.
            if (! (path.startsWithChar ('/') || path == "~" || path.startsWith ("~/")))
                continue;

            const juce::File folder (path);

            if (folder.isDirectory())
                return folder;
        }
    }

    return juce::File ("~/.config");
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif
}
} // namespace quarvex
