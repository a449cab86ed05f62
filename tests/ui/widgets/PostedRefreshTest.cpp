#include "ui/widgets/PostedRefresh.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using quarvex::ui::widgets::PostedRefresh;

// Many posts from another thread: nothing runs there, nothing is queued for the message
// thread, and the clock's next tick runs the refresh once.
TEST (PostedRefresh, ManyPostsFromAnotherThreadRefreshOnceAtTheNextTick)
{
    int refreshes = 0;
    PostedRefresh refresh ([&refreshes] { ++refreshes; });
    uitest::runDisplayTick();

    std::thread audio ([&]
    {
        for (int i = 0; i < 100; ++i)
            refresh.post();
    });
    audio.join();

    EXPECT_EQ (refreshes, 0);
    EXPECT_TRUE (refresh.isPending());
    EXPECT_FALSE (uitest::runPendingMessages()) << "a post queues no message";
    EXPECT_EQ (refreshes, 0);

    uitest::runDisplayTick();
    EXPECT_EQ (refreshes, 1);
    EXPECT_FALSE (refresh.isPending());

    // A tick with nothing posted runs nothing; the next post brings the next refresh.
    uitest::runDisplayTick();
    EXPECT_EQ (refreshes, 1);
    std::thread again ([&] { refresh.post(); refresh.post(); });
    again.join();
    uitest::runDisplayTick();
    EXPECT_EQ (refreshes, 2);
}

// On the message thread runOrPost refreshes at once (and leaves nothing for the tick); on
// another thread it posts.
TEST (PostedRefresh, RunOrPostRunsAtOnceOnlyOnTheMessageThread)
{
    int refreshes = 0;
    PostedRefresh refresh ([&refreshes] { ++refreshes; });

    refresh.post();
    refresh.runOrPost();
    EXPECT_EQ (refreshes, 1);
    uitest::runDisplayTick();
    EXPECT_EQ (refreshes, 1);

    std::thread audio ([&] { refresh.runOrPost(); });
    audio.join();
    EXPECT_EQ (refreshes, 1);
    uitest::runDisplayTick();
    EXPECT_EQ (refreshes, 2);
}

// A refresh still pending when its object goes never runs.
TEST (PostedRefresh, NothingRunsOnceItIsGone)
{
    int refreshesOfTheGone = 0;

    {
        PostedRefresh refresh ([&refreshesOfTheGone] { ++refreshesOfTheGone; });
        std::thread audio ([&] { refresh.post(); });
        audio.join();
    }

    uitest::runDisplayTick();
    EXPECT_EQ (refreshesOfTheGone, 0);
}
