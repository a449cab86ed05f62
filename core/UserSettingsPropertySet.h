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
// A value that looks like an XML document but that the program's guarded XML reader refuses
// is left out: JUCE's PropertySet::getXmlValue would hand it to JUCE's own parser, which
// expands entities and recurses once per nested element.
class UserSettingsPropertySet final : public juce::PropertySet
{
public:
    explicit UserSettingsPropertySet (UserSettings& settings);

protected:
    void propertyChanged() override;

private:
    std::map<juce::String, juce::String> currentValues();

    UserSettings& settings;
    std::map<juce::String, juce::String> lastKnown;   // what this set held after its last change

    JUCE_DECLARE_NON_COPYABLE (UserSettingsPropertySet)
};
} // namespace quarvex
