#pragma once

#include "core/UserSettings.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace quarvex
{
// A property set for code that keeps its settings in a juce::PropertySet of its own (JUCE's
// standalone window: the audio set-up, the saved state, the window position), stored in the
// program's one settings file through the shared holder. It starts with the keys of the
// holder; each change made through it (set or removed) goes to the holder, which re-reads the
// file and saves at once, so it never drops a key that another part of the program or another
// process wrote. Keys it did not change are never written back from here.
//
// JUCE reads what it starts with as it is, so nothing from outside reaches JUCE unchecked:
// - A value that looks like an XML document is handed on only when the program's XML reader
//   accepts it, and then as that reader's tree written out again (JUCE's PropertySet::getXmlValue
//   gives it to JUCE's own parser, which recurses once per nested element, expands entities and
//   copies an attribute value read so far at every escape in it). A document whose text would be
//   longer than maxXmlValueBytes is left out.
// - The stored sound (storedStateKey) is handed on only when it is a sound the program takes
//   (state::readStoredState, the rule every loaded state passes): JUCE's decoder takes the size
//   in front of it on trust, and the processor would refuse any other without a word. Any other
//   is set aside: the settings file is kept as a copy, the key removed, and the user told.
//
// A change of the stored sound (the window stores it when it closes) that is still not in the
// file when this set goes (the disk is full) is noted in an empty file beside the settings file
// (unsavedSoundNote); the next set made on that file tells the user and removes the note.
class UserSettingsPropertySet final : public juce::PropertySet
{
public:
    explicit UserSettingsPropertySet (UserSettings& settings);
    ~UserSettingsPropertySet() override;

    // The note that the stored sound of the last run was not saved: "<settings file>.sound-not-stored".
    static juce::File unsavedSoundNote (const juce::File& settingsFile);

    // The key under which JUCE's standalone window keeps the processor's state.
    static constexpr const char* storedStateKey = "filterState";

    // The longest XML value handed on; the audio set-up takes a few hundred bytes.
    static constexpr int maxXmlValueBytes = 16 * 1024;

protected:
    void propertyChanged() override;

private:
    std::map<juce::String, juce::String> currentValues();

    void tellOfAnUnsavedSound();

    UserSettings& settings;
    std::map<juce::String, juce::String> lastKnown;   // what this set held after its last change
    bool storedSoundUnsaved = false;                  // its last change could not be saved

    JUCE_DECLARE_NON_COPYABLE (UserSettingsPropertySet)
};
} // namespace quarvex
