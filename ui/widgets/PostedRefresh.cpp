#include "ui/widgets/PostedRefresh.h"

namespace quarvex::ui::widgets
{
PostedRefresh::PostedRefresh (std::function<void()> refreshToRun)
    : refresh (std::move (refreshToRun)),
      messageThread (juce::Thread::getCurrentThreadId())
{
}

PostedRefresh::~PostedRefresh() = default;

void PostedRefresh::post() noexcept
{
    pending.store (true);
}

void PostedRefresh::runOrPost()
{
    // The thread is compared by its id: asking the message manager takes a lock.
    if (juce::Thread::getCurrentThreadId() != messageThread)
    {
        post();
        return;
    }

    // What this runs now, a posted refresh would only repeat.
    pending.store (false);
    refresh();
}

void PostedRefresh::timerCallback()
{
    // Cleared first: a change that arrives while the refresh runs brings another at the next tick.
    if (pending.load() && pending.exchange (false))
        refresh();
}
} // namespace quarvex::ui::widgets
