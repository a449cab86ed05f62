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
    juce::MessageManager::callAsync ([target = owner, self = this]
    {
        if (target.getComponent() == nullptr)
            return;

        self->pending = false;
        self->refresh();
    });
}
} // namespace quarvex::ui::widgets
