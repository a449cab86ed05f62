/*
 * Keeps one engine-side atomic per processor parameter, beside a pointer to the tree's atomic.
 * update copies tree values across unless a learned override still holds; setLearnedValue installs
 * an override and notes the tree value it must outlast.
 */
#include "core/EngineParameterValues.h"

EngineParameterValues::EngineParameterValues (juce::AudioProcessorValueTreeState& tree)
{
    const auto& parameters = tree.processor.getParameters();
    // Sized to every processor parameter; non-ranged ones keep null pointers but still take a
    // slot, so indices match the processor's order.
    entries = std::make_unique<Entry[]> ((size_t) parameters.size());

    for (auto* parameter : parameters)
    {
        auto& entry = entries[(size_t) count++];
        entry.parameter = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (entry.parameter != nullptr)
            entry.treeValue = tree.getRawParameterValue (entry.parameter->getParameterID());

        // Seeded so reads before the first update already see the tree's value.
        if (entry.treeValue != nullptr)
            entry.value.store (entry.treeValue->load());
    }
}

int EngineParameterValues::indexOf (const juce::String& id) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (entries[(size_t) i].parameter != nullptr && entries[(size_t) i].parameter->getParameterID() == id)
            return i;

    return -1;
}

std::atomic<float>* EngineParameterValues::getRawParameterValue (const juce::String& id) const
{
    return valueAt (indexOf (id));
}

const juce::NormalisableRange<float>* EngineParameterValues::getParameterRange (const juce::String& id) const
{
    const int index = indexOf (id);
    // indexOf only matches entries that have a parameter, so a non-negative index never
    // dereferences null.
    return index >= 0 ? &entries[(size_t) index].parameter->getNormalisableRange() : nullptr;
}

std::atomic<float>* EngineParameterValues::valueAt (int index) const noexcept
{
    if (! juce::isPositiveAndBelow (index, count) || entries[(size_t) index].treeValue == nullptr)
        return nullptr;

    return &entries[(size_t) index].value;
}

void EngineParameterValues::update() noexcept
{
    // exchange reads and clears the request in one step, so one forget call affects a single pass.
    const bool forget = forgetRequested.exchange (false, std::memory_order_acquire);

    for (int i = 0; i < count; ++i)
    {
        auto& entry = entries[(size_t) i];

        if (entry.treeValue == nullptr)
            continue;

        const float treeValue = entry.treeValue->load (std::memory_order_relaxed);

        // Example: learned 0.7 while the tree held 0.3; passes keep 0.7 until the tree reads
        // anything but 0.3, and then that tree value replaces it.
        if (entry.learned && ! forget && treeValue == entry.treeValueWhenLearned)
            continue;

        entry.learned = false;
        entry.value.store (treeValue, std::memory_order_relaxed);
    }
}

void EngineParameterValues::setLearnedValue (int index, float raw) noexcept
{
    if (! juce::isPositiveAndBelow (index, count))
        return;

    auto& entry = entries[(size_t) index];

    if (entry.treeValue == nullptr)
        return;

    entry.learned = true;
    entry.treeValueWhenLearned = entry.treeValue->load (std::memory_order_relaxed);
    entry.value.store (raw, std::memory_order_relaxed);
}

void EngineParameterValues::forgetLearnedValues() noexcept
{
    forgetRequested.store (true, std::memory_order_release);
}
