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

    // The safe pointer and the weak reference are copied, never made here: making one can allocate.
    const bool queued = juce::MessageManager::callAsync ([target = owner, poster = self]
    {
        if (target.getComponent() == nullptr || poster == nullptr)
            return;

        // Cleared first: a change that arrives while the refresh runs posts a new one.
        poster->pending = false;
        poster->refresh();
    });

    // Without a message loop to take it, the next change tries again.
    if (! queued)
        pending = false;
}
} // namespace quarvex::ui::widgets
