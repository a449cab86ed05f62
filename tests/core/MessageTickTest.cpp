#include "core/MessageTick.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>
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

TEST (MessageTick, EveryLivingClientTicksAndOneMayDeleteAnotherDuringATick)
{
    auto first = std::make_unique<Counter>();
    auto second = std::make_unique<Counter>();
    auto third = std::make_unique<Counter>();

    // The first one, on its first tick, deletes the second: the third still ticks.
    first->onTick = [&] { second.reset(); };

    ASSERT_TRUE (runMessagesUntil ([&] { return third->ticks >= 3; }));
    EXPECT_EQ (second, nullptr);
    EXPECT_GE (first->ticks, 3);
    EXPECT_LE (std::abs (first->ticks - third->ticks), 1);

    // About 30 a second.
    const int before = third->ticks;
    const auto until = juce::Time::getMillisecondCounter() + 500;
    runMessagesUntil ([until] { return juce::Time::getMillisecondCounter() >= until; });
    EXPECT_GE (third->ticks - before, 5);   // a loaded machine may run late, never early
    EXPECT_LE (third->ticks - before, 20);
}
