#include "ui/widgets/PostedRefresh.h"
#include "core/MessageTick.h"
#include "support/JuceTestEnvironment.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

using quarvex::ui::widgets::PostedRefresh;

namespace
{
// Counts the ticks of the shared clock, which also ticks on its own timer whenever the message
// loop runs long enough for it.
struct TickCounter final : quarvex::MessageTick::Client
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};
} // namespace

// Many posts from another thread: nothing runs there, and only the clock's next tick runs the
// refresh, once.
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

    // Running the message loop runs the refresh only if the clock's own timer ticked meanwhile.
    TickCounter clock;
    uitest::runPendingMessages();
    EXPECT_EQ (refreshes, clock.ticks > 0 ? 1 : 0);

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

// Built on another thread that holds the message thread's lock (JUCE's VST3 wrapper makes a
// plug-in's editor so on the host's thread): calls on that thread afterwards (a host's state
// load reaching a control's parameter listener) only post, and the refresh runs on the message
// thread, at once there.
TEST (PostedRefresh, BuiltOnAnotherThreadHoldingTheMessageLockItRunsOnlyOnTheMessageThread)
{
    int refreshes = 0;
    std::unique_ptr<PostedRefresh> refresh;
    std::atomic<bool> posted { false };

    std::thread host ([&]
    {
        {
            const juce::MessageManagerLock lock;
            refresh = std::make_unique<PostedRefresh> ([&refreshes] { ++refreshes; });
        }
        refresh->runOrPost();
        posted = true;
    });
    EXPECT_TRUE (runMessagesUntil ([&] { return posted.load(); }));
    host.join();

    EXPECT_EQ (refreshes, 0);
    EXPECT_TRUE (refresh->isPending());
    uitest::runDisplayTick();
    EXPECT_EQ (refreshes, 1);

    refresh->runOrPost();
    EXPECT_EQ (refreshes, 2);
    refresh.reset();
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
