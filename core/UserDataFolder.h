#pragma once

#include <juce_core/juce_core.h>

namespace quarvex
{
// The per-user application-data folder, where the settings file and the user presets live
// (each in the sub-folder "Quarvex"): the folder that JUCE's
// File::getSpecialLocation (userApplicationDataDirectory) gives, found without its risks.
//
// On Linux JUCE reads ~/.config/user-dirs.dirs whole, whatever it is, to look for an
// XDG_CONFIG_HOME line there: a FIFO at that path blocks the program for good, and a link to
// /dev/zero reads until memory runs out. Here the same lookup reads that file only when it is
// a regular file of at most maxUserDirsBytes, and takes only an absolute folder from it (or one
// under the home folder); otherwise, and when no such line names a folder that exists, the
// folder is ~/.config, as with JUCE. The environment variable XDG_CONFIG_HOME plays no part,
// as it plays none in JUCE's lookup. Elsewhere this is JUCE's folder as it is.
juce::File userDataFolder();

// The largest user-dirs.dirs read (the file names a dozen folders in well under a kilobyte).
inline constexpr size_t maxUserDirsBytes = 64 * 1024;
} // namespace quarvex
