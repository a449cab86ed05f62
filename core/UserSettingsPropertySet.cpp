#include "core/UserSettingsPropertySet.h"

#include "core/StateAcceptance.h"

namespace quarvex
{
namespace
{
bool looksLikeXml (const juce::String& value)
{
    return value.trimStart().startsWithChar ('<');
}
} // namespace

UserSettingsPropertySet::UserSettingsPropertySet (UserSettings& settingsToUse)
    : juce::PropertySet (false),
      settings (settingsToUse)
{
    for (const auto& [key, value] : settings.getAllValues())
    {
        if (key == storedStateKey)
        {
            juce::MemoryBlock state;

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

    for (const auto& [key, value] : now)
        if (const auto known = lastKnown.find (key); known == lastKnown.end() || known->second != value)
            settings.setValue (key, value);

    for (const auto& [key, value] : lastKnown)
        if (now.count (key) == 0)
            settings.removeValue (key);

    lastKnown = std::move (now);
}
} // namespace quarvex
