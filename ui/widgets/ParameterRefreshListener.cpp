#include "ui/widgets/ParameterRefreshListener.h"

namespace quarvex::ui::widgets
{
ParameterRefreshListener::ParameterRefreshListener (juce::AudioProcessorParameter& parameterToWatch, juce::Component& ownerToRefresh,
                                                    std::function<void()> refreshToPost)
    : parameter (parameterToWatch),
      refresh (ownerToRefresh, std::move (refreshToPost))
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
    refresh.post();
}
} // namespace quarvex::ui::widgets
