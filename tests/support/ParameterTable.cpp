/*
 * Builds one entry per parameter definition, keyed by id in a map, each holding a heap-allocated
 * atomic value and its range. Lookups by id hand out the atomic itself, so values written with set
 * or setNormalised are the ones the engine reads; unknown or removed ids give null pointers.
 */
#include "ParameterTable.h"

ParameterTable::ParameterTable()
{
    for (const auto& definition : parameterDefinitions())
        entries[definition.id] = { std::make_unique<std::atomic<float>> (definition.defaultValue), definition.range };
}

std::atomic<float>* ParameterTable::getRawParameterValue (const juce::String& id) const
{
    const auto it = entries.find (id);
    return it != entries.end() ? it->second.value.get() : nullptr;
}

const juce::NormalisableRange<float>* ParameterTable::getParameterRange (const juce::String& id) const
{
    const auto it = entries.find (id);
    return it != entries.end() ? &it->second.range : nullptr;
}

void ParameterTable::set (const juce::String& id, float value)
{
    const auto it = entries.find (id);
    jassert (it != entries.end());
    if (it != entries.end())
        it->second.value->store (value);
}

void ParameterTable::setNormalised (const juce::String& id, float normalised)
{
    const auto it = entries.find (id);
    jassert (it != entries.end());
    if (it != entries.end())
        it->second.value->store (it->second.range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

float ParameterTable::get (const juce::String& id) const
{
    const auto* value = getRawParameterValue (id);
    // An unknown or removed id reads as 0.
    return value != nullptr ? value->load() : 0.0f;
}

void ParameterTable::remove (const juce::String& id)
{
    entries.erase (id);
}
