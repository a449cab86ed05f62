#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <memory>

// One JUCE message thread for a whole test program (registered once, however many files
// include this); no window is shown and the loop never runs on its own.
struct JuceTestEnvironment : ::testing::Environment
{
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

inline ::testing::Environment* const juceTestEnvironment = ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);
