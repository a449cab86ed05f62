#include "core/UserSettingsPropertySet.h"

namespace quarvex
{
UserSettingsPropertySet::UserSettingsPropertySet (UserSettings& settingsToUse)
    : juce::PropertySet (false),
      settings (settingsToUse)
{
    const juce::ScopedValueSetter<bool> copyingNow (copying, true);
    const auto values = settings.getAllValues();

    for (const auto& key : values.getAllKeys())
        setValue (key, values[key]);

    lastKnown = getAllProperties();
}

void UserSettingsPropertySet::propertyChanged()
{
    if (copying)
        return;

    const auto now = getAllProperties();

    for (const auto& key : now.getAllKeys())
        if (! lastKnown.containsKey (key) || lastKnown[key] != now[key])
            settings.setValue (key, now[key]);

    for (const auto& key : lastKnown.getAllKeys())
        if (! now.containsKey (key))
            settings.removeValue (key);

    lastKnown = now;
}
} // namespace quarvex
