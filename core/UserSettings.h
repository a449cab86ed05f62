#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace quarvex
{

// The options the per-user settings file is opened with: "Quarvex.settings", XML, per user,
// case-sensitive keys, saving on with a 3000 ms delay, no inter-process lock.
// On Linux the file is ~/.config/Quarvex/Quarvex.settings.
juce::PropertiesFile::Options userSettingsOptions();

// A new PropertiesFile with those options on the per-user file, or on the given file.
// JUCE reads the file, if it exists, when the object is made.
std::unique_ptr<juce::PropertiesFile> makeUserSettingsFile();
std::unique_ptr<juce::PropertiesFile> makeUserSettingsFile (const juce::File& file);

// The program's single holder of the per-user settings file. Every part of the program that
// stores a key (the browser's favourites, the editor's "displayScale" and "showTooltips") goes
// through one shared object, SharedUserSettings, so no two in-memory copies overwrite each
// other. Before every write it reads the file again, so keys that another process (another
// plug-in host, the standalone program) saved in the meantime are kept; after every write it
// saves at once and logs a save that failed.
class UserSettings
{
public:
    // The per-user file at its standard location.
    UserSettings();
    // Any other file (tests).
    explicit UserSettings (const juce::File& file);
    ~UserSettings();

    juce::File getFile() const;

    juce::String getValue (juce::StringRef key, const juce::String& defaultValue = {}) const;
    bool getBoolValue (juce::StringRef key, bool defaultValue = false) const;
    int getIntValue (juce::StringRef key, int defaultValue = 0) const;
    double getDoubleValue (juce::StringRef key, double defaultValue = 0.0) const;
    bool containsKey (juce::StringRef key) const;

    // Re-reads the file, stores the value (a bool is stored as "1" or "0") and saves at once.
    // Returns false when the file could not be written; the value is then still held in memory
    // and written with the next successful save.
    bool setValue (const juce::String& key, const juce::var& value);

    // Re-reads the file, removes the key and saves at once; false when the file could not be
    // written (the key then stays removed here and is left out of the next successful save).
    bool removeValue (const juce::String& key);

    // Every key and value held (file and memory), as stored text.
    juce::StringPairArray getAllValues() const;

    // Re-reads the file: keys found there take the file's values, except the keys this holder
    // changed and could not save yet, which keep their new values; keys held only in memory
    // stay. Returns false (and logs) when the file exists but cannot be read.
    bool reload();

private:
    bool reloadLocked();
    bool saveLocked();

    juce::CriticalSection lock;
    std::unique_ptr<juce::PropertiesFile> properties;
    juce::StringPairArray unsavedValues { false };   // set here, not yet in the file (keys case-sensitive)
    juce::StringArray unsavedRemovals;                // removed here, still in the file

    JUCE_DECLARE_NON_COPYABLE (UserSettings)
};

// The process-wide holder on the standard file: made by the first pointer, deleted with the
// last one (which saves anything still pending).
using SharedUserSettings = juce::SharedResourcePointer<UserSettings>;

// Favourites: key "fav_" + the preset's XML file name as the manifest gives it, "1" or "0".
juce::String favouriteKey (const juce::String& presetXml);

// False when there is no holder or the key is absent.
bool isFavourite (const UserSettings* settings, const juce::String& presetXml);

// Nothing when there is no holder; otherwise stores the flag and saves at once
// (un-starring stores "0" rather than removing the key).
void setFavourite (UserSettings* settings, const juce::String& presetXml, bool favourite);

} // namespace quarvex
