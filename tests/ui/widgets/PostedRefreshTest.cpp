#include "ui/widgets/PostedRefresh.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using quarvex::ui::widgets::PostedRefresh;

namespace
{
struct Refreshed final : juce::Component
{
    int refreshes = 0;
    PostedRefresh refresh { *this, [this] { ++refreshes; } };
};
} // namespace

// Many posts from another thread before the message thread runs: one refresh, and only on the
// message thread.
TEST (PostedRefresh, ManyPostsFromAnotherThreadRefreshOnce)
{
    Refreshed component;
    uitest::runPendingMessages();

    std::thread audio ([&]
    {
        for (int i = 0; i < 100; ++i)
            component.refresh.post();
    });
    audio.join();

    EXPECT_EQ (component.refreshes, 0);
    EXPECT_TRUE (component.refresh.isPending());
    uitest::runPendingMessages();
    EXPECT_EQ (component.refreshes, 1);
    EXPECT_FALSE (component.refresh.isPending());

    // Once it has run, the next post brings the next refresh.
    std::thread again ([&] { component.refresh.post(); component.refresh.post(); });
    again.join();
    uitest::runPendingMessages();
    EXPECT_EQ (component.refreshes, 2);
}

// A refresh posted for a component that is gone by the time it runs does nothing.
TEST (PostedRefresh, NothingRunsForAComponentThatIsGone)
{
    int refreshesOfTheGone = 0;

    {
        struct Counting final : juce::Component
        {
            explicit Counting (int& c) : count (c) {}
            int& count;
            PostedRefresh refresh { *this, [this] { ++count; } };
        };

        Counting component (refreshesOfTheGone);
        std::thread audio ([&] { component.refresh.post(); });
        audio.join();
    }

    uitest::runPendingMessages();
    EXPECT_EQ (refreshesOfTheGone, 0);
}
