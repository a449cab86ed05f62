/*
 * Mirrors the holder's values into a juce::PropertySet and sends each later change back to the
 * holder. The constructor first reports and deletes any note left by a run whose stored sound went
 * unsaved. It then filters the holder's values into lastKnown and loads them without notification.
 * propertyChanged compares the set against lastKnown, writes or removes each key that differs, and
 * flags a failed write of the stored sound. The destructor retries that write and leaves the note
 * when it fails again.
 */
#include "core/UserSettingsPropertySet.h"

#include "core/StateAcceptance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvex
{
namespace
{
// Leading whitespace is skipped, so "  <a/>" counts while "a<b" does not.
bool looksLikeXml (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<');
}
} // namespace

UserSettingsPropertySet::UserSettingsPropertySet (UserSettings& settingsToUse)
    : juce::PropertySet (false),
      settings (settingsToUse)
{
    tellOfAnUnsavedSound();

    for (const auto& [key, value] : settings.getAllValues())
    {
        if (key == storedStateKey)
        {
            juce::MemoryBlock state;

            // A stored sound that reads back falls through to the XML check below and is otherwise
            // kept as it is.
            if (const auto read = state::readStoredState (value, state); read.failed())
            {
                settings.setValueAside (key, "Sound not restored",
                                        "Quarvex could not restore the sound it kept when it last closed: "
                                            + read.getErrorMessage() + ". It starts with the default sound.");
                continue;
            }
        }

        if (looksLikeXml (value))
        {
            const auto document = state::parseDocument (value);

            // An unparsable or over-long document is dropped, so JUCE starts without that key.
            if (document == nullptr)
                continue;

            const auto text = document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

            if (text.getNumBytesAsUTF8() <= (size_t) maxXmlValueBytes)
                lastKnown.emplace (key, text);

            continue;
        }

        lastKnown.emplace (key, value);
    }

    // Added at once (setting one key after another would search the whole set for each), and
    // without telling propertyChanged: these are the holder's own values.
    getAllProperties().addMap (lastKnown);
}

UserSettingsPropertySet::~UserSettingsPropertySet()
{
    // Nothing to retry when the last change of the stored sound was saved, or when the holder has
    // no file.
    if (! storedSoundUnsaved || settings.getFile() == juce::File())
        return;

    // Saved since with another key, or now: nothing is lost.
    const auto stored = lastKnown.find (storedStateKey);
    // The stored sound as this set last held it, or its removal if the set last removed it.
    const bool saved = stored != lastKnown.end() ? settings.setValue (storedStateKey, stored->second)
                                                 : settings.removeValue (storedStateKey);

    if (saved)
        return;

    // Empty, so that it can still be made when nothing more can be written.
    const auto note = unsavedSoundNote (settings.getFile());
    // Without O_TRUNC an existing note is kept; O_NOFOLLOW makes the open fail when the path is a
    // symbolic link.
    const int fd = ::open (note.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd >= 0)
        ::close (fd);
}

juce::File UserSettingsPropertySet::unsavedSoundNote (const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile (settingsFile.getFileName() + ".sound-not-stored");
}

void UserSettingsPropertySet::tellOfAnUnsavedSound()
{
    if (settings.getFile() == juce::File())
        return;

    const auto note = unsavedSoundNote (settings.getFile());
    struct stat info {};

    // When lstat fails there is no note, so there is nothing to report.
    if (::lstat (note.getFullPathName().toRawUTF8(), &info) != 0)
        return;

    ::unlink (note.getFullPathName().toRawUTF8());

    juce::MemoryBlock stored;
    // Whether the holder's stored sound still reads back decides the wording of the message.
    const bool restored = state::readStoredState (settings.getValue (storedStateKey), stored).wasOk();
    settings.addMessage ("Sound not stored",
                         "When Quarvex last closed, it could not store its sound: the settings file " + settings.getFile().getFullPathName()
                             + " could not be written (perhaps the disk was full). "
                             + (restored ? "It starts with the sound it stored before." : "It starts with the default sound."));
}

// Pairs the set's parallel key and value arrays into an ordered map, for comparison with
// lastKnown.
std::map<juce::String, juce::String> UserSettingsPropertySet::currentValues()
{
    const auto& properties = getAllProperties();
    const auto& keys = properties.getAllKeys();
    const auto& values = properties.getAllValues();

    std::map<juce::String, juce::String> current;

    for (int i = 0; i < keys.size(); ++i)
        current.emplace (keys[i], values[i]);

    return current;
}

void UserSettingsPropertySet::propertyChanged()
{
    auto now = currentValues();

    // Only the stored sound's key sets the flag that the destructor checks.
    for (const auto& [key, value] : now)
        if (const auto known = lastKnown.find (key); known == lastKnown.end() || known->second != value)
            if (const bool saved = settings.setValue (key, value); key == storedStateKey)
                storedSoundUnsaved = ! saved;

    // Keys removed from the set since the last change are removed from the holder too.
    for (const auto& [key, value] : lastKnown)
        if (now.count (key) == 0)
            if (const bool saved = settings.removeValue (key); key == storedStateKey)
                storedSoundUnsaved = ! saved;

    lastKnown = std::move (now);
}
} // namespace quarvex
