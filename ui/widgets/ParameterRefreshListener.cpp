#include "ui/widgets/ParameterRefreshListener.h"

namespace quarvex::ui::widgets
{
ParameterRefreshListener::ParameterRefreshListener (juce::AudioProcessorParameter& parameterToWatch, juce::Component& ownerToRefresh,
                                                    std::function<void()> refreshToPost)
    : parameter (parameterToWatch),
      owner (&ownerToRefresh),
      refresh (std::move (refreshToPost))
{
    parameter.addListener (this);
}

ParameterRefreshListener::~ParameterRefreshListener()
{
    parameter.removeListener (this);
}

void ParameterRefreshListener::parameterValueChanged (int, float)
{
    // One refresh in flight is enough: it reads the parameter when it runs.
    if (posted.exchange (true))
        return;

    // The safe pointer and the weak reference are copied, never made here: making one can allocate.
    const bool queued = juce::MessageManager::callAsync ([target = owner, listener = self]
    {
        if (target != nullptr && listener != nullptr)
            listener->runPostedRefresh();
    });

    if (! queued)
        posted = false;
}

void ParameterRefreshListener::runPostedRefresh()
{
    // Cleared first: a change that arrives while the refresh runs posts a new one.
    posted = false;

    if (refresh)
        refresh();
}
} // namespace quarvex::ui::widgets
