#include "core/MessageTick.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>
#include <array>
#include <functional>
#include <memory>

using quarvex::MessageTick;

namespace
{
struct Counter final : MessageTick::Client
{
    void timerCallback() override
    {
        ++ticks;
        if (onTick)
            onTick();
    }

    int ticks = 0;
    std::function<void()> onTick;
};
} // namespace

// A client that goes during a tick (deleting itself or another one) never makes a later
// client miss that tick, and a client that is gone before its turn does not tick.
TEST (MessageTick, EveryClientStillThereAtItsTurnTicksOnceWhateverGoesDuringTheTick)
{
    struct Case
    {
        const char* name;
        int deleter;                           // which client deletes, on its tick
        std::vector<int> deleted;              // which clients it deletes, in this order
        std::array<int, 4> expectedTicks;      // ticks per client; -1 for a deleted one
    };

    const Case cases[] {
        { "the first deletes itself", 0, { 0 }, { -1, 1, 1, 1 } },
        { "the second deletes itself", 1, { 1 }, { 1, -1, 1, 1 } },
        { "the last deletes itself", 3, { 3 }, { 1, 1, 1, -1 } },
        { "the first deletes the next", 0, { 1 }, { 1, -1, 1, 1 } },
        { "the third deletes the first", 2, { 0 }, { -1, 1, 1, 1 } },
        { "the second deletes itself and the next", 1, { 1, 2 }, { 1, -1, -1, 1 } },
        { "the second deletes the one before and itself", 1, { 0, 1 }, { -1, -1, 1, 1 } },
    };

    juce::SharedResourcePointer<MessageTick> clock;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::array<std::unique_ptr<Counter>, 4> clients;
        std::array<int, 4> ticks {};

        for (auto& client : clients)
            client = std::make_unique<Counter>();

        clients[(size_t) c.deleter]->onTick = [clientsToDelete = &clients, ticksToMark = &ticks, deleted = &c.deleted]
        {
            // Read out of the closure first: a client that deletes itself deletes this too.
            auto& all = *clientsToDelete;
            auto& marks = *ticksToMark;

            for (const int i : *deleted)
            {
                marks[(size_t) i] = -1;
                all[(size_t) i].reset();
            }
        };

        clock->tickNow();

        for (size_t i = 0; i < clients.size(); ++i)
            if (clients[i] != nullptr)
                ticks[i] = clients[i]->ticks;

        EXPECT_EQ (ticks, c.expectedTicks);
    }
}

// The clock runs by itself while it has clients.
TEST (MessageTick, TicksComeByThemselves)
{
    Counter counter;
    EXPECT_TRUE (runMessagesUntil ([&] { return counter.ticks >= 3; }));
}
