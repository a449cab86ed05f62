/*
 * Checks that ParameterRefreshListener turns parameter changes, from any thread, into one callback
 * run at the next display tick with the latest value. It also checks that the listener never calls
 * back once it is destroyed. Watched bundles a parameter, a log of the values seen and the
 * listener under test.
 */
#include "ui/widgets/ParameterRefreshListener.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using quarvex::ui::widgets::ParameterRefreshListener;

namespace
{
struct Watched
{
    juce::AudioParameterFloat parameter { juce::ParameterID { "amount", 1 }, "amount", 0.0f, 1.0f, 0.0f };
    juce::Array<float> refreshes; // the value each refresh found
    // Declared last, so it is built after, and destroyed before, the parameter and the log that
    // its callback reaches through this.
    std::unique_ptr<ParameterRefreshListener> listener = std::make_unique<ParameterRefreshListener> (
        parameter, [this] { refreshes.add (parameter.get()); });
};
} // namespace

TEST (ParameterRefreshListener, ManyChangesFromAnotherThreadRefreshOnceAtTheNextTickWithTheLastValue)
{
    Watched w;
    // Drains anything already pending, so the test starts from an idle listener.
    uitest::runDisplayTick();

    std::thread automation ([&w]
    {
        // 1001 changes ending at 1.0; only that last value may be seen.
        for (int i = 0; i <= 1000; ++i)
            w.parameter.setValueNotifyingHost ((float) i / 1000.0f);
    });
    automation.join();

    EXPECT_TRUE (w.listener->isRefreshPending());
    EXPECT_TRUE (w.refreshes.isEmpty()); // nothing ran on the calling thread

    uitest::runDisplayTick();
    EXPECT_EQ (w.refreshes, juce::Array<float> ({ 1.0f }));
    EXPECT_FALSE (w.listener->isRefreshPending());

    // A change on the message thread waits for the tick too; gestures flag nothing.
    w.parameter.beginChangeGesture();
    // A begin and end gesture pair with no value change leaves nothing pending.
    w.parameter.endChangeGesture();
    EXPECT_FALSE (w.listener->isRefreshPending());
    w.parameter.setValueNotifyingHost (0.25f);
    EXPECT_TRUE (w.listener->isRefreshPending());
    EXPECT_EQ (w.refreshes.size(), 1);
    uitest::runDisplayTick();
    EXPECT_EQ (w.refreshes, juce::Array<float> ({ 1.0f, 0.25f }));
}

TEST (ParameterRefreshListener, AChangeDuringARefreshBringsAnotherAtTheNextTick)
{
    Watched w;
    int runs = 0;
    w.listener = std::make_unique<ParameterRefreshListener> (w.parameter, [&]
    {
        // The first run changes the parameter. That change is not served within the same tick; it
        // flags a second run for the next one.
        if (++runs == 1)
            w.parameter.setValueNotifyingHost (0.75f);
    });

    w.parameter.setValueNotifyingHost (0.5f);
    uitest::runDisplayTick();
    EXPECT_EQ (runs, 1);
    uitest::runDisplayTick();
    EXPECT_EQ (runs, 2);
}

TEST (ParameterRefreshListener, NothingRunsOnceTheListenerHasGone)
{
    Watched w;
    w.parameter.setValueNotifyingHost (0.5f);
    ASSERT_TRUE (w.listener->isRefreshPending());

    // Replaced while its refresh waits: neither the old one's nor a new one's runs.
    int newRuns = 0;
    // The old listener is destroyed with its refresh pending, and the new one was built after the
    // change, so the tick has nothing to run.
    w.listener = std::make_unique<ParameterRefreshListener> (w.parameter, [&newRuns] { ++newRuns; });
    uitest::runDisplayTick();
    EXPECT_TRUE (w.refreshes.isEmpty());
    EXPECT_EQ (newRuns, 0);

    // Gone: later changes reach nothing.
    w.listener.reset();
    w.parameter.setValueNotifyingHost (0.7f);
    uitest::runDisplayTick();
    EXPECT_TRUE (w.refreshes.isEmpty());
    EXPECT_EQ (newRuns, 0);
}
