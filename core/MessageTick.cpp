#include "core/MessageTick.h"

namespace quarvex
{
MessageTick::Client::Client()
{
    tick->add (*this);
}

MessageTick::Client::~Client()
{
    tick->remove (*this);
}

void MessageTick::add (Client& client)
{
    const juce::ScopedLock scopedLock (lock);
    clients.addIfNotAlreadyThere (&client);

    if (! isPacedTimerRunning())
        startPacedTimer (intervalMs);
}

void MessageTick::remove (Client& client)
{
    const juce::ScopedLock scopedLock (lock);
    const int index = clients.indexOf (&client);

    if (index < 0)
        return;

    clients.remove (index);

    // A client removed during a tick (a control that deletes another) must not make the
    // iteration skip one.
    if (index <= iterationIndex)
        --iterationIndex;

    if (clients.isEmpty())
        stopPacedTimer();
}

void MessageTick::pacedTick()
{
    const juce::ScopedLock scopedLock (lock);

    for (iterationIndex = 0; iterationIndex < clients.size(); ++iterationIndex)
    {
        auto* client = clients.getUnchecked (iterationIndex);

        // Not held during the call, so that a client may take other locks in its tick.
        const juce::ScopedUnlock unlocked (lock);
        client->timerCallback();
    }

    iterationIndex = -1;
}
} // namespace quarvex
