#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

// The user's own presets: one XML file per preset in a per-user folder, written and read here
// with every failure reported to the caller, which shows it to the user and changes nothing.
namespace quarvex::ui
{
// ~/.config/Quarvex/User on Linux (the folder Quarvex/User in the per-user application-data
// folder), shared by the plug-in and the standalone program. Not created here.
juce::File userPresetDirectory();

// The file name stem for a preset name: trimmed; "preset" when nothing is left; every character
// other than a letter, a digit, a space, "-", "." or "_" replaced by "_" (letters and digits in
// any script count, the same whatever the process's locale); a leading "." replaced by "_" so
// the file is not hidden; cut to at most maxPresetStemBytes bytes of UTF-8 on a character
// boundary.
juce::String sanitisePresetFileName (const juce::String& name);
inline constexpr int maxPresetStemBytes = 200;

// Where a preset of that name is saved in the folder.
juce::File userPresetFile (const juce::File& folder, const juce::String& name);

// The preset document for a preset name: the parameter document with the root attribute
// "displayName" (the name as quarvex::state::limitName keeps it), as text (XML declaration,
// lines wrapped at 60 characters, CR LF line ends).
juce::String presetFileText (juce::XmlElement document, const juce::String& name);

// Writes the text as UTF-8 through the program's safe file writer (quarvex::files): a
// temporary file beside the target, flushed and checked, then renamed over it; a link is
// written through and stays a link, a read-only file is never replaced, and leftovers of a
// save that was killed half-way are removed. On any failure the target keeps its previous
// content (or stays absent) and the result says what went wrong.
juce::Result writeUserPresetFile (const juce::File& target, const juce::String& text);

// What a save would find at the file's place.
enum class ExistingPresetFile
{
    none,          // nothing: the save creates the file
    replaceable,   // a file, a link to one or a link that leads nowhere: the save replaces it
    refused        // something the writer will not replace (read-only, a folder, a device, links in a loop)
};
ExistingPresetFile existingPresetFile (const juce::File& file);

// Whether the two name the same existing file, whatever links lead to it.
bool isSameFile (const juce::File& a, const juce::File& b);

// The largest preset file that is read.
inline constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

struct UserPresetDocument
{
    std::unique_ptr<juce::XmlElement> document;   // root "PARAMS"
    juce::String name;                            // "displayName", or the file's name
};

// Reads a preset file: a regular file (links followed) of at most maxPresetFileBytes, holding a
// parameter document that quarvex::state::acceptDocument takes (no DOCTYPE, no deep nesting).
// The name is the root's "displayName" when it has one (even empty), otherwise the file name up
// to its last dot, kept as quarvex::state::limitName keeps a name.
// Anything else fails with a message for the user, and `out` is left alone.
juce::Result readUserPresetFile (const juce::File& file, UserPresetDocument& out);

// The "displayName" of the preset already stored in a file, or nothing when the file does not
// exist or holds no readable preset.
std::optional<juce::String> storedPresetName (const juce::File& file);

// Opens the folder in the desktop's file manager with xdg-open, started from an argument list
// (no shell reads the path) and never waited for: once it has finished it is reaped, and
// `finished` is called on the message thread with whether it opened the folder (it ran and
// exited with 0). When it cannot be started at all, `finished` is called at once with false.
// Message thread only.
void revealFolder (const juce::File& folder, std::function<void (bool opened)> finished);
} // namespace quarvex::ui
