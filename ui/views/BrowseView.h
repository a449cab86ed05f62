#pragma once

#include "core/PresetCatalogue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class QuarvexAudioProcessor;

namespace quarvex::ui::views
{
// The full-window preset browser: the factory presets by category, filtered by a search text
// and sorted, the selected one shown in a detail panel. A preset can be auditioned (its
// parameters are applied, nothing else) or chosen (double click, Return or LOAD), which
// applies it, reports its XML file name through onPresetLoaded and then asks to close.
//
// The editor builds one, hidden, at (0, 0, 1100, 620), fills in the two callbacks and gives it
// the keyboard focus whenever it shows it. The catalogue must outlive the view.
class BrowseView final : public juce::Component
{
public:
    BrowseView (QuarvexAudioProcessor& processor, const presets::Catalogue& catalogue);
    ~BrowseView() override;

    // Escape, and after a preset was chosen (after onPresetLoaded).
    std::function<void()> onClose;
    // After a preset was chosen and applied, with the entry's XML file name ("murk_line.xml").
    std::function<void (const juce::String& xmlFileName)> onPresetLoaded;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Escape, Up, Down and Return, each only without Shift, Ctrl or Alt.
    bool keyPressed (const juce::KeyPress& key) override;

    class Impl;
    Impl& getImpl() noexcept { return *impl; }

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowseView)
};
} // namespace quarvex::ui::views
