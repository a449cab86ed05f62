#pragma once

#include <juce_core/juce_core.h>

// The items of every choice parameter, in index order. Built during static
// initialisation and read-only afterwards; the engine and the user interface
// interpret the same indices.
extern const juce::StringArray waveChoices;
extern const juce::StringArray mixModeChoices;
extern const juce::StringArray phaseModeChoices;
extern const juce::StringArray subModeChoices;
extern const juce::StringArray detuneModeChoices;
extern const juce::StringArray stereoModeChoices;
extern const juce::StringArray octaveChoices;
extern const juce::StringArray driveModeChoices;
extern const juce::StringArray filterModelChoices;
extern const juce::StringArray noiseColourChoices;
extern const juce::StringArray drivePositionChoices;
extern const juce::StringArray subRoutingChoices;
extern const juce::StringArray lfoShapeChoices;
extern const juce::StringArray lfoSyncChoices;
extern const juce::StringArray lfoRetrigChoices;
extern const juce::StringArray curveChoices;
extern const juce::StringArray modSourceChoices;
extern const juce::StringArray modDestChoices;
