#pragma once

// The largest sound the program takes, of a kind that a save writes larger than it was read:
// for the round trips of every way a state travels (host, state file, stored sound).

#include "core/ParameterDefinitions.h"
#include "core/StateAcceptance.h"
#include "support/StateBytes.h"

#include <string>

namespace teststate
{
// A parameter document whose save grows: every continuous parameter at a value given with three
// decimals (a value such as "0.002" comes back written at full precision, "0.002000000327825546"),
// the switches and choices left out (a save adds them), and a root attribute "pad" of
// `padLength` characters.
inline juce::String growingSoundText (int padLength)
{
    juce::String parameters;

    for (const auto& definition : parameterDefinitions())
        if (definition.kind == ParameterKind::floating)
            parameters << "<PARAM id=\"" << definition.id << "\" value=\""
                       << juce::String (definition.range.convertFrom0to1 (0.81f), 3) << "\"/>";

    return "<PARAMS pad=\"" + juce::String (std::string ((size_t) padLength, 'p')) + "\">" + parameters + "</PARAMS>";
}

// The host state bytes of that document with the longest pad that acceptState takes.
inline juce::MemoryBlock largestAcceptedState()
{
    const auto accepted = [] (int padLength)
    {
        const auto bytes = hostStateBytes (growingSoundText (padLength));
        quarvex::state::Sound sound;
        return quarvex::state::acceptState (bytes.getData(), bytes.getSize(), sound).wasOk();
    };

    int taken = 0, refused = quarvex::state::maxSoundBytes;

    while (refused - taken > 1)
    {
        const int middle = (taken + refused) / 2;
        (accepted (middle) ? taken : refused) = middle;
    }

    return hostStateBytes (growingSoundText (taken));
}
} // namespace teststate
