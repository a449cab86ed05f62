#pragma once

// Shared set-up of the browser tests: HOME points at a folder of its own for each test (so
// the user's real settings file is never touched, and parallel test processes never share
// one), a processor, the embedded catalogue and a browser at its design size.

#include "BinaryData.h"
#include "core/PresetCatalogue.h"
#include "core/QuarvexAudioProcessor.h"
#include "core/StateDocument.h"
#include "ui/views/BrowseView.h"
#include "ui/views/BrowseViewImpl.h"
#include "support/JuceTestEnvironment.h"
#include "support/TemporaryFiles.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace browsertest
{
using testfiles::ScopedTemporaryHome;

// The display names of a list of entries.
inline std::vector<std::string> namesOf (const std::vector<const quarvex::presets::CatalogueEntry*>& entries)
{
    std::vector<std::string> names;
    for (const auto* e : entries)
        names.push_back (e != nullptr ? e->displayName.toStdString() : std::string ("<null>"));
    return names;
}

// The PARAM values of an embedded factory preset.
inline std::vector<std::pair<juce::String, float>> presetValues (const juce::String& xml)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (xml.replace (".", "_").toRawUTF8(), size);
    std::vector<std::pair<juce::String, float>> values;

    if (auto document = data != nullptr ? quarvex::state::parseDocument (juce::String::fromUTF8 (data, size)) : nullptr)
        for (auto* param : document->getChildWithTagNameIterator ("PARAM"))
            values.emplace_back (param->getStringAttribute ("id"), (float) param->getDoubleAttribute ("value"));

    return values;
}

// Whether every value the preset lists is what the processor now holds.
inline bool holdsPreset (QuarvexAudioProcessor& processor, const juce::String& xml)
{
    const auto values = presetValues (xml);

    if (values.empty())
        return false;

    for (const auto& [id, value] : values)
    {
        auto* raw = processor.parameters.getRawParameterValue (id);

        if (raw == nullptr || std::abs (raw->load() - value) > 1.0e-4f * juce::jmax (1.0f, std::abs (value)))
            return false;
    }

    return true;
}

class BrowserTest : public ::testing::Test
{
public:
    void SetUp() override { makeView(); }

    void makeView()
    {
        view.reset();
        view = std::make_unique<quarvex::ui::views::BrowseView> (processor, catalogue);
        view->setBounds (0, 0, 1100, 620);
    }

    quarvex::ui::views::BrowseView::Impl& impl() { return view->getImpl(); }
    quarvex::ui::views::Sidebar& sidebar() { return impl().sidebar; }
    quarvex::ui::views::PresetList& list() { return impl().presetList; }
    quarvex::ui::views::DetailPanel& detail() { return impl().detailPanel; }

    std::vector<std::string> shownNames() { return namesOf (list().entries); }

    // A press and release in the middle of a sidebar row.
    void clickCategory (int row)
    {
        uitest::click (sidebar(), sidebar().rowBounds (row).getCentre().toFloat());
    }

    // The middle of a row of the list, left of its AUDITION box.
    juce::Point<float> rowPoint (int row) { return list().rowBounds (row).getTopLeft().translated (100, 20).toFloat(); }
    juce::Point<float> auditionPoint (int row) { return list().auditionBounds (row).getCentre().toFloat(); }

    ScopedTemporaryHome home;
    QuarvexAudioProcessor processor;
    quarvex::presets::Catalogue catalogue = quarvex::presets::Catalogue::load();
    std::unique_ptr<quarvex::ui::views::BrowseView> view;

    void TearDown() override { view.reset(); }
};
} // namespace browsertest
