#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quarvex
{
namespace files
{
class ScopedFileLock;
}

// Where the per-user settings file lives, as the options of a juce::PropertiesFile:
// "Quarvex.settings", XML, per user, case-sensitive keys, no inter-process lock of JUCE's
// (UserSettings takes its own). On Linux the file is ~/.config/Quarvex/Quarvex.settings (see
// userDataFolder). The file keeps JUCE's XML properties format, so
// JUCE's PropertiesFile and earlier versions of the program read it as it is; the program
// itself reads and writes it through UserSettings.
juce::PropertiesFile::Options userSettingsOptions();

// The program's single holder of the per-user settings file. Every part of the program that
// stores a key (the browser's favourites, the editor's "displayScale" and "showTooltips", the
// standalone window's keys) goes through one shared object, SharedUserSettings, so no two
// in-memory copies overwrite each other. Before every write it reads the file again, so keys
// that another process (another plug-in host, the standalone program) saved in the meantime
// are kept; every change is saved at once. The reading again, merging and writing is done under
// an advisory lock on the file ".Quarvex.settings.lock" beside it, so that two processes saving
// at the same moment each keep the other's change.
//
// The file is outside input: it is read only when it is a regular file (links followed) of at
// most maxFileBytes, of UTF-8 text that the program's guarded XML reader accepts. Anything else
// is unreadable: it is moved aside, never written over, and the defaults are used. Saves go
// through a checked temporary file beside the file (or beside the file a link points at).
// What the user must hear of (a file that could not be read, saves that fail) is kept as a
// message for the window until an editor takes it.
class UserSettings
{
public:
    // The largest settings file read or written. The program's own keys take a few kilobytes.
    static constexpr int maxFileBytes = 256 * 1024;

    // The per-user file at its standard location.
    UserSettings();
    // Any other file (tests).
    explicit UserSettings (const juce::File& file);
    // Saves what could not be saved yet.
    ~UserSettings();

    juce::File getFile() const;

    juce::String getValue (juce::StringRef key, const juce::String& defaultValue = {}) const;
    bool getBoolValue (juce::StringRef key, bool defaultValue = false) const;
    int getIntValue (juce::StringRef key, int defaultValue = 0) const;
    double getDoubleValue (juce::StringRef key, double defaultValue = 0.0) const;
    bool containsKey (juce::StringRef key) const;

    // While another process holds the lock on the file, a change waits in memory and is saved as
    // soon as the lock is free (tried again on the message thread), the window never blocked;
    // after a couple of seconds it is saved without the lock. Saves that cannot be locked at
    // all (the lock file is a folder, a FIFO, a link) go ahead unlocked, and the user is told once.
    //
    // Re-reads the file, stores the value (a bool is stored as "1" or "0") and saves at once.
    // Returns false when the file could not be written; the value is then still held in memory
    // and written with the next successful save. A value that cannot be written so that it
    // reads back (a control character) is left out, the rest saved, the user told; false too.
    bool setValue (const juce::String& key, const juce::var& value);

    // Re-reads the file, removes the key and saves at once; false when the file could not be
    // written (the key then stays removed here and is left out of the next successful save).
    bool removeValue (const juce::String& key);

    // For a value that must not be used (the standalone program's stored sound when it cannot be
    // read): keeps a copy of the settings file as it is now beside it, named as the copy of an
    // unreadable file is, so that nothing it held is lost; then removes the key and saves. The
    // user is told `title` and `text`, followed by where the copy is.
    void setValueAside (const juce::String& key, const juce::String& title, const juce::String& text);

    // Every key and value held (file and memory), as stored text.
    std::map<juce::String, juce::String> getAllValues() const;

    // Re-reads the file: keys found there take the file's values, except the keys this holder
    // changed and could not save yet, which keep their new values; keys held only in memory
    // stay. Returns false (and logs) when the file exists but cannot be read; it is then moved
    // aside (see takeMessageForUser).
    bool reload();

    // What the user should be told about the settings file: that it could not be read (and
    // where its copy is), or that saving failed (once for a run of failed saves, again after a
    // save succeeded). Each message is handed out once; messages that come together are
    // joined into one.
    struct MessageForUser
    {
        juce::String title, text;
    };
    std::optional<MessageForUser> takeMessageForUser();

    // Adds a message of another part of the program to those above.
    void addMessage (const juce::String& title, const juce::String& text);

private:
    // The keys and values in the order of the file, keys added since at the end.
    class Values
    {
    public:
        const juce::String* find (const juce::String& key) const;
        void set (const juce::String& key, const juce::String& value);
        void remove (const juce::String& key);
        const std::vector<std::pair<juce::String, juce::String>>& entries() const noexcept { return list; }

    private:
        std::vector<std::pair<juce::String, juce::String>> list;
        std::map<juce::String, size_t> positions;
    };

    // Tries again to save what waits for the lock.
    struct RetryTimer final : juce::Timer
    {
        explicit RetryTimer (UserSettings& ownerToCall) : owner (ownerToCall) {}
        void timerCallback() override { owner.retrySave(); }
        UserSettings& owner;
    };

    // Takes the lock briefly, re-reads the file and saves what is unsaved; when another process
    // holds the lock, leaves it for a retry (and returns true).
    bool save();
    void retrySave();
    // Held around every read-merge-write. nullptr while another process holds it (a retry is
    // then due); unlocked when the lock cannot be had (lockProblem says why).
    std::unique_ptr<files::ScopedFileLock> lockOtherProcessesOut();
    bool reloadLocked();
    bool saveLocked();
    bool keepUnreadableFile (const juce::String& problem);
    juce::File copyCurrentFile (juce::String& error);
    bool saveFailed (const juce::String& reason);
    // Logs a failure and tells the user, once for a run of failed reads and saves; false.
    bool failedOnce (const juce::String& logText, const juce::String& title, const juce::String& text);
    // Takes out of the values those that cannot be written so that they read back (keeping what
    // the file holds for them) and tells the user; false when there is none.
    bool leaveOutUnstorableValues();

    juce::CriticalSection lock;
    juce::File file;
    juce::String unusableReason;      // why there is no file to use at all
    Values values;
    std::optional<juce::MemoryBlock> lastFileContent;   // the file as this holder last read or wrote it
    std::map<juce::String, juce::String> unsavedValues;   // set here, not yet in the file
    std::set<juce::String> unsavedRemovals;               // removed here, still in the file
    bool unreadableFileInTheWay = false;   // an unreadable file that could not be moved aside yet
    bool lastSaveFailed = false;
    juce::String lockProblem;   // why the current save holds no lock (logged if it writes)
    std::optional<double> waitingForLockSince;   // a save has waited for another process since then
    bool toldOfUnlockedSaves = false;
    std::vector<MessageForUser> messages;
    RetryTimer retry { *this };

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
