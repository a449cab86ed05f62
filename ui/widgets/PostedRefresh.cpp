#include "ui/widgets/PostedRefresh.h"

namespace quarvex::ui::widgets
{
namespace
{
// The message thread, asked on the message thread or on another one that holds its lock. A
// plug-in's editor may be built on the host's thread holding the lock (JUCE's VST3 wrapper on
// Linux, where the module runs a message thread of its own until the host gives it a run
// loop): that thread is no message thread, and a host's later calls on it (a state load) must
// not run refreshes there while the message thread paints.
juce::Thread::ThreadID messageThreadId()
{
    auto* messageManager = juce::MessageManager::getInstance();
    return messageManager->isThisTheMessageThread() ? juce::Thread::getCurrentThreadId() : messageManager->getCurrentMessageThread();
}
} // namespace

PostedRefresh::PostedRefresh (std::function<void()> refreshToRun)
    : refresh (std::move (refreshToRun)),
      messageThread (messageThreadId())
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
