#pragma once

#include <juce_events/juce_events.h>

namespace quarvex::ui::widgets
{
// One clock for every control that polls its parameters or animates (the displays, the ADSR
// rows, the bypass dimming of the cards): 30 ticks a second on the message thread, shared by
// the whole process. An open editor then wakes its process once per tick instead of once per
// control and interval, which keeps an idle window close to free.
class UiTick final : private juce::Timer
{
public:
    // A control that ticks while it lives (created and destroyed on the message thread).
    class Client
    {
    public:
        Client();
        virtual ~Client();

        // Called on every tick.
        virtual void timerCallback() = 0;

    private:
        juce::SharedResourcePointer<UiTick> tick;

        JUCE_DECLARE_NON_COPYABLE (Client)
    };

    static constexpr int intervalMs = 33;

    UiTick() = default;
    ~UiTick() override { stopTimer(); }

private:
    void add (Client& client);
    void remove (Client& client);
    void timerCallback() override;

    juce::Array<Client*> clients;
    int iterationIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (UiTick)
};
} // namespace quarvex::ui::widgets
