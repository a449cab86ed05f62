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
    juce::Component owner;
    juce::Array<float> refreshes; // the value each refresh found
    std::unique_ptr<ParameterRefreshListener> listener = std::make_unique<ParameterRefreshListener> (
        parameter, owner, [this] { refreshes.add (parameter.get()); });
};
} // namespace

TEST (ParameterRefreshListener, ManyChangesFromAnotherThreadPostOneRefreshThatReadsTheLastValue)
{
    Watched w;
    uitest::runPendingMessages();

    std::thread automation ([&w]
    {
        for (int i = 0; i <= 1000; ++i)
            w.parameter.setValueNotifyingHost ((float) i / 1000.0f);
    });
    automation.join();

    EXPECT_TRUE (w.listener->isRefreshPending());
    EXPECT_TRUE (w.refreshes.isEmpty()); // nothing ran on the calling thread

    uitest::runPendingMessages();
    EXPECT_EQ (w.refreshes, juce::Array<float> ({ 1.0f }));
    EXPECT_FALSE (w.listener->isRefreshPending());

    // The next change posts again; gestures post nothing.
    w.parameter.beginChangeGesture();
    w.parameter.endChangeGesture();
    EXPECT_FALSE (w.listener->isRefreshPending());
    w.parameter.setValueNotifyingHost (0.25f);
    EXPECT_TRUE (w.listener->isRefreshPending());
    uitest::runPendingMessages();
    EXPECT_EQ (w.refreshes, juce::Array<float> ({ 1.0f, 0.25f }));
}

TEST (ParameterRefreshListener, AChangeDuringARefreshPostsAnother)
{
    Watched w;
    int runs = 0;
    w.listener = std::make_unique<ParameterRefreshListener> (w.parameter, w.owner, [&]
    {
        if (++runs == 1)
            w.parameter.setValueNotifyingHost (0.75f);
    });

    w.parameter.setValueNotifyingHost (0.5f);
    uitest::runPendingMessages();
    EXPECT_EQ (runs, 2);
}

TEST (ParameterRefreshListener, NothingRunsOnceTheComponentHasGone)
{
    auto parameter = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "amount", 1 }, "amount", 0.0f, 1.0f, 0.0f);
    int runs = 0;

    struct Owner final : juce::Component
    {
        Owner (juce::AudioParameterFloat& p, int& count)
            : listener (p, *this, [&count] { ++count; }) {}

        ParameterRefreshListener listener;
    };

    auto owner = std::make_unique<Owner> (*parameter, runs);
    parameter->setValueNotifyingHost (0.5f);
    owner.reset();
    uitest::runPendingMessages();
    EXPECT_EQ (runs, 0);

    // Removed from the parameter: later changes post nothing.
    parameter->setValueNotifyingHost (0.7f);
    EXPECT_FALSE (uitest::runPendingMessages());
}

TEST (ParameterRefreshListener, ARefreshPostedBeforeItsListenerWasReplacedDoesNotRun)
{
    Watched w;
    int oldRuns = 0, newRuns = 0;
    w.listener = std::make_unique<ParameterRefreshListener> (w.parameter, w.owner, [&oldRuns] { ++oldRuns; });

    w.parameter.setValueNotifyingHost (0.5f);
    ASSERT_TRUE (w.listener->isRefreshPending());

    // The owner lives on and binds a new listener while the old one's refresh is queued.
    w.listener = std::make_unique<ParameterRefreshListener> (w.parameter, w.owner, [&newRuns] { ++newRuns; });
    uitest::runPendingMessages();
    EXPECT_EQ (oldRuns, 0);
    EXPECT_EQ (newRuns, 0);

    w.parameter.setValueNotifyingHost (0.6f);
    uitest::runPendingMessages();
    EXPECT_EQ (oldRuns, 0);
    EXPECT_EQ (newRuns, 1);
}
