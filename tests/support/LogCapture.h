#pragma once

#include <juce_core/juce_core.h>
#include <string>
#include <vector>

// Collects everything written through juce::Logger while it lives, then puts the previous
// logger back.
class ScopedLogCapture : private juce::Logger
{
public:
    ScopedLogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ScopedLogCapture() override { juce::Logger::setCurrentLogger (previous); }

    // The messages so far, as UTF-8.
    std::vector<std::string> messages() const
    {
        const juce::ScopedLock sl (lock);
        return captured;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        captured.push_back (message.toStdString());
    }

    juce::Logger* previous;
    juce::CriticalSection lock;
    std::vector<std::string> captured;
};
