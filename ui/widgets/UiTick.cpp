#include "ui/widgets/UiTick.h"

namespace quarvex::ui::widgets
{
UiTick::Client::Client()
{
    tick->add (*this);
}

UiTick::Client::~Client()
{
    tick->remove (*this);
}

void UiTick::add (Client& client)
{
    clients.addIfNotAlreadyThere (&client);

    if (! isTimerRunning())
        startTimer (intervalMs);
}

void UiTick::remove (Client& client)
{
    const int index = clients.indexOf (&client);

    if (index < 0)
        return;

    clients.remove (index);

    // A client removed during a tick (a control that deletes another) must not make the
    // iteration skip one.
    if (index <= iterationIndex)
        --iterationIndex;

    if (clients.isEmpty())
        stopTimer();
}

void UiTick::timerCallback()
{
    for (iterationIndex = 0; iterationIndex < clients.size(); ++iterationIndex)
        clients.getUnchecked (iterationIndex)->timerCallback();

    iterationIndex = -1;
}
} // namespace quarvex::ui::widgets
