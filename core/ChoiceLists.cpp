/*
 * Defines the items of every choice parameter. An item's position is its value, so inserting or
 * reordering entries changes the meaning of every index after it.
 */
#include "ChoiceLists.h"

const juce::StringArray waveChoices { "saw", "square", "pulse", "sinepulse", "halfsine", "ressaw", "restriangle", "restrapezoid", "pwm" };
const juce::StringArray mixModeChoices { "mix", "ring" };
const juce::StringArray phaseModeChoices { "free", "first", "per" };
const juce::StringArray subModeChoices { "sine", "pd" };
const juce::StringArray detuneModeChoices { "cents", "hz" };
const juce::StringArray stereoModeChoices { "wide", "mono" };
// The text runs from "-2" to "+2", so the middle index 2 is "0" and index 4 is "+2".
const juce::StringArray octaveChoices { "-2", "-1", "0", "+1", "+2" };
const juce::StringArray driveModeChoices { "soft", "diode", "fold" };
const juce::StringArray filterModelChoices { "ladder", "diode", "state", "phase" };
const juce::StringArray noiseColourChoices { "white", "pink", "brown" };
const juce::StringArray drivePositionChoices { "pre filter", "post filter" };
const juce::StringArray subRoutingChoices { "pre drive", "post filter" };
const juce::StringArray lfoShapeChoices { "sine", "tri", "sqr", "s&h" };
const juce::StringArray lfoSyncChoices { "free", "sync" };
const juce::StringArray lfoRetrigChoices { "free", "retrig" };
const juce::StringArray curveChoices { "lin", "exp" };
// Index 0 is "off" here and in modDestChoices.
const juce::StringArray modSourceChoices { "off", "velocity", "key", "mod wheel", "aftertouch", "lfo 1", "dcw env osc 1", "dcw env osc 2" };
// Twenty-three destinations, from "off" at 0 to "osc2 pw" at 22; appending at the end leaves every
// existing index unchanged.
const juce::StringArray modDestChoices { "off", "cutoff", "drive", "amp", "osc1 dcw", "osc2 dcw", "sub level", "pitch",
                                         "osc1 level", "osc2 level", "osc2 detune", "osc2 detune hz", "osc2 phase", "sub dcw",
                                         "resonance", "filter env", "drift", "lfo1 rate", "lfo1 depth", "output", "noise level",
                                         "osc1 pw", "osc2 pw" };
