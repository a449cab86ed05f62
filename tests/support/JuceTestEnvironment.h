#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace juce
{
// Dispatches one message of the message thread's queue (juce_events, Linux). The library is
// built without modal loops, so MessageManager::runDispatchLoopUntil is not there.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// One JUCE message thread for a whole test program (registered once, however many files
// include this); no window is shown and the loop never runs on its own.
//
// The tests paint into images and never use a display, on a desktop as on a server. JUCE
// opens the X display that DISPLAY names (":0" when it names none, so also whenever anyone on
// the machine runs an X server there) as soon as anything asks for the desktop; with one, it
// reads the real pointer and asks the server about the native window behind a test's own
// window peer, which has none, and X ends the program for that; it also starts gsettings for
// the desktop's scale. So DISPLAY names a display that cannot be there (a local socket only,
// nothing over the network): every test program runs as on a machine without a display,
// whatever the machine has.
struct JuceTestEnvironment : ::testing::Environment
{
    static constexpr const char* noDisplay = "unix:59999";

    void SetUp() override
    {
        ::setenv ("DISPLAY", noDisplay, 1);
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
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
