#include "ui/widgets/PostedRefresh.h"

namespace quarvex::ui::widgets
{
PostedRefresh::PostedRefresh (juce::Component& ownerToRefresh, std::function<void()> refreshToRun)
    : owner (&ownerToRefresh),
      refresh (std::move (refreshToRun))
{
}

void PostedRefresh::post()
{
    if (pending.exchange (true))
        return;

    // `this` is only touched while its owner is alive; both go on the message thread.
    const bool queued = juce::MessageManager::callAsync ([target = owner, self = this]
    {
        if (target.getComponent() == nullptr)
            return;

        // Cleared first: a change that arrives while the refresh runs posts a new one.
        self->pending = false;
        self->refresh();
    });

    // Without a message loop to take it, the next change tries again.
    if (! queued)
        pending = false;
}
} // namespace quarvex::ui::widgets
