#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <memory>

namespace juce
{
// Dispatches one message of the message thread's queue (juce_events, Linux). The library is
// built without modal loops, so MessageManager::runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// One JUCE message thread for a whole test program (registered once, however many files
// include this); no window is shown and the loop never runs on its own.
struct JuceTestEnvironment : ::testing::Environment
{
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

inline ::testing::Environment* const juceTestEnvironment = ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);

// Runs the message queue (timers, posted calls) until `done` holds, for at most about two seconds.
template <typename Predicate>
bool runMessagesUntil (Predicate done)
{
    for (int i = 0; i < 2000 && ! done(); ++i)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    }
    return done();
}
