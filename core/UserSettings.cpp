#include "core/UserSettings.h"

namespace quarvex
{
namespace
{
// The settings file lives in the folder Quarvex of the per-user application-data folder,
// where JUCE puts it on its own on Windows (%APPDATA%\Quarvex). On Linux JUCE would use
// ~/.Quarvex, so there the folder is given as an absolute path, ~/.config/Quarvex, which
// JUCE takes as it is. This is the one place that knows about the difference.
juce::String settingsFolderName()
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Quarvex")
               .getFullPathName();
   #else
    return {};
   #endif
}

void logSettingsProblem (const juce::String& message)
{
    juce::Logger::writeToLog ("user settings: " + message);
}
} // namespace

juce::PropertiesFile::Options userSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Quarvex";
    options.filenameSuffix = "settings";
    options.folderName = settingsFolderName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> makeUserSettingsFile()
{
    return std::make_unique<juce::PropertiesFile> (userSettingsOptions());
}

std::unique_ptr<juce::PropertiesFile> makeUserSettingsFile (const juce::File& file)
{
    return std::make_unique<juce::PropertiesFile> (file, userSettingsOptions());
}

//==============================================================================
UserSettings::UserSettings()
    : properties (makeUserSettingsFile())
{
    if (! properties->isValidFile())
        logSettingsProblem ("could not read " + getFile().getFullPathName());
}

UserSettings::UserSettings (const juce::File& file)
    : properties (makeUserSettingsFile (file))
{
    if (! properties->isValidFile())
        logSettingsProblem ("could not read " + getFile().getFullPathName());
}

UserSettings::~UserSettings() = default;

juce::File UserSettings::getFile() const
{
    return properties->getFile();
}

juce::String UserSettings::getValue (juce::StringRef key, const juce::String& defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return properties->getValue (key, defaultValue);
}

bool UserSettings::getBoolValue (juce::StringRef key, bool defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return properties->getBoolValue (key, defaultValue);
}

int UserSettings::getIntValue (juce::StringRef key, int defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return properties->getIntValue (key, defaultValue);
}

double UserSettings::getDoubleValue (juce::StringRef key, double defaultValue) const
{
    const juce::ScopedLock sl (lock);
    return properties->getDoubleValue (key, defaultValue);
}

bool UserSettings::containsKey (juce::StringRef key) const
{
    const juce::ScopedLock sl (lock);
    return properties->containsKey (key);
}

bool UserSettings::setValue (const juce::String& key, const juce::var& value)
{
    const juce::ScopedLock sl (lock);

    reloadLocked();
    properties->setValue (key, value);
    unsavedValues.set (key, properties->getValue (key));
    unsavedRemovals.removeString (key);
    return saveLocked();
}

bool UserSettings::removeValue (const juce::String& key)
{
    const juce::ScopedLock sl (lock);

    reloadLocked();
    properties->removeValue (key);
    unsavedValues.remove (juce::StringRef (key));
    unsavedRemovals.addIfNotAlreadyThere (key);
    return saveLocked();
}

juce::StringPairArray UserSettings::getAllValues() const
{
    const juce::ScopedLock sl (lock);
    return properties->getAllProperties();
}

bool UserSettings::saveLocked()
{
    if (properties->saveIfNeeded())
    {
        unsavedValues.clear();
        unsavedRemovals.clear();
        return true;
    }

    logSettingsProblem ("could not save " + getFile().getFullPathName());
    return false;
}

bool UserSettings::reload()
{
    const juce::ScopedLock sl (lock);
    return reloadLocked();
}

bool UserSettings::reloadLocked()
{
    // JUCE's reload sets the file's keys over the ones in memory and removes none, so a key
    // held only here survives reading the file again; a key that this holder changed but could
    // not save yet would fall back to the file's older value, so it is set again.
    const bool read = properties->reload();

    for (const auto& key : unsavedValues.getAllKeys())
        properties->setValue (key, unsavedValues[key]);

    for (const auto& key : unsavedRemovals)
        properties->removeValue (key);

    if (read)
        return true;

    logSettingsProblem ("could not read " + getFile().getFullPathName());
    return false;
}

//==============================================================================
juce::String favouriteKey (const juce::String& presetXml)
{
    return "fav_" + presetXml;
}

bool isFavourite (const UserSettings* settings, const juce::String& presetXml)
{
    return settings != nullptr && settings->getBoolValue (favouriteKey (presetXml), false);
}

void setFavourite (UserSettings* settings, const juce::String& presetXml, bool favourite)
{
    if (settings != nullptr)
        settings->setValue (favouriteKey (presetXml), favourite);
}

} // namespace quarvex
