// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of tankrusch-sim:
//   tankrusch-sim [--ticks N] [--script FILE | --record FILE] [--clock-start MS] [--frames DIR]
//                 [--write-record FILE] [--autopilot SEED]
//   tankrusch-sim --help | -h | --version
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tankrusch::sim {

struct Options {
    std::uint64_t ticks = 1000;
    bool ticksGiven = false;  // a record plays to its end unless --ticks says otherwise
    std::optional<std::string> scriptPath;
    std::optional<std::string> recordPath;
    std::uint32_t clockStart = 0;
    std::optional<std::string> framesDir;
    std::optional<std::string> writeRecordPath;  // the record of the last game played
    std::optional<std::uint32_t> autopilotSeed;  // the autopilot plays, after the script's keys
    bool help = false;                           // print usageText() and nothing else
    bool version = false;                        // print the version and nothing else
};

struct OptionsResult {
    Options options;
    std::string error;  // empty when the arguments are good
};

OptionsResult parseOptions(const std::vector<std::string>& arguments);

// What --help prints: the options and the script format.
const char* usageText();

}  // namespace tankrusch::sim
