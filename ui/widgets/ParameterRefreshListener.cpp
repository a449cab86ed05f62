/*
 * Posts a refresh for each value change of one parameter, even a change made on the message
 * thread, so the refresh always waits for the clock's next tick.
 */
#include "ui/widgets/ParameterRefreshListener.h"

namespace quarvex::ui::widgets
{
ParameterRefreshListener::ParameterRefreshListener (juce::AudioProcessorParameter& parameterToWatch, std::function<void()> refreshToRun)
    : parameter (parameterToWatch),
      refresh (std::move (refreshToRun))
{
    parameter.addListener (this);
}

ParameterRefreshListener::~ParameterRefreshListener()
{
    parameter.removeListener (this);
}

void ParameterRefreshListener::parameterValueChanged (int, float)
{
    // The refresh reads the parameter when it runs.
    refresh.post();
}
} // namespace quarvex::ui::widgets
