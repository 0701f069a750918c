// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <limits>
#include <set>

#include "script.h"

namespace tankrusch::sim {

// Turns the argument list into Options in one pass from left to right, stopping at the first
// problem, and leaves the checks between options until the whole list is read. Each option but
// help and version takes the next argument as its value, whatever it looks like: "--script --help"
// names a script called --help. When error is set the options may be half filled, so a caller has
// to look at error first, as main does. The help text is kept by hand next to the parser and has
// to change with it.
OptionsResult parseOptions(const std::vector<std::string>& arguments) {
    OptionsResult result;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Help and version return at once, so nothing after them is checked, nor are the
        // exclusions at the end. A mistake before them still wins: "--foo --help" is an error,
        // "--help --foo" prints the help.
        if (name == "--help" || name == "-h") {
            result.options.help = true;
            return result;
        }
        if (name == "--version") {
            result.options.version = true;
            return result;
        }
        // Names are checked before values, so that an unknown last argument is called unknown and
        // not short of a value. The chain below also relies on this list for its final else.
        if (name != "--ticks" && name != "--script" && name != "--record" &&
            name != "--clock-start" && name != "--frames" && name != "--write-record" &&
            name != "--autopilot") {
            result.error = "unknown argument '" + name + "'";
            return result;
        }
        // insert() reports false in second for a name already in the set. This comes before the
        // value is looked for, so "--ticks 5 --ticks" is reported as a repeat.
        if (!seen.insert(name).second) {
            result.error = name + " given more than once";
            return result;
        }
        if (i + 1 >= arguments.size()) {
            result.error = name + " needs a value";
            return result;
        }
        // Steps i onto the value, so that the loop's own increment moves on to the next name.
        const std::string& value = arguments[++i];
        if (name == "--ticks") {
            if (!parseDecimal(value, result.options.ticks)) {
                result.error = "--ticks needs a decimal number >= 0, not '" + value + "'";
                return result;
            }
            // Tells an explicit "--ticks 1000" from the default of the same size: the first limits
            // a record, the second does not.
            result.options.ticksGiven = true;
        } else if (name == "--clock-start") {
            // Parsed in 64 bits and then compared, since a direct cast would wrap: 4294967296
            // would become 0 instead of being refused.
            std::uint64_t start = 0;
            if (!parseDecimal(value, start) || start > std::numeric_limits<std::uint32_t>::max()) {
                result.error = "--clock-start needs a decimal number from 0 to 4294967295, not '" +
                               value + "'";
                return result;
            }
            result.options.clockStart = static_cast<std::uint32_t>(start);
        } else if (name == "--autopilot") {
            std::uint64_t seed = 0;
            if (!parseDecimal(value, seed) || seed > std::numeric_limits<std::uint32_t>::max()) {
                result.error =
                    "--autopilot needs a decimal number from 0 to 4294967295, not '" + value + "'";
                return result;
            }
            result.options.autopilotSeed = static_cast<std::uint32_t>(seed);
        } else if (value.empty()) {
            // The numeric options have branched off above, so this covers just the ones that take
            // a path.
            result.error = name + " needs a non-empty value";
            return result;
        } else if (name == "--script") {
            result.options.scriptPath = value;
        } else if (name == "--record") {
            result.options.recordPath = value;
        } else if (name == "--write-record") {
            result.options.writeRecordPath = value;
        } else {
            // Only --frames is left here. An option added to the list of names without a branch of
            // its own would end up as the frames directory.
            result.options.framesDir = value;
        }
    }
    // Done after the loop so that the order of the options does not matter. One message is given
    // even if several pairs clash: --record with both --script and --autopilot reports the script.
    // A script and the autopilot may be used together.
    if (result.options.scriptPath && result.options.recordPath)
        result.error = "--script and --record exclude each other";
    else if (result.options.recordPath && result.options.autopilotSeed)
        result.error = "--autopilot plays a game of its own, not a record's";
    else if (result.options.recordPath && result.options.writeRecordPath)
        result.error = "--write-record records a script's game, not a record's";
    return result;
}

// The raw string is printed as it stands, line breaks and indentation included, and ends at the
// first closing parenthesis followed by a double quote, so the text itself must not contain that
// pair. The defaults it quotes, 1000 ticks and clock start 0, repeat the initial values in
// Options, and the exit statuses repeat what main returns.
const char* usageText() {
    return R"(Usage: tankrusch-sim [--ticks N] [--script FILE | --record FILE] [--clock-start MS]
                     [--frames DIR] [--write-record FILE] [--autopilot SEED]

Runs the game without a window on a virtual clock and prints one JSON object per tick
on stdout.

  --ticks N         how many ticks to run (default 1000; a record plays to its end)
  --script FILE     key events to play, one per line (below)
  --record FILE     a recorded game to play again exactly, as the portal keeps it
                    ("tankrusch-portal scores record ID > FILE"); the clock reads as
                    if every frame was handled on time
  --clock-start MS  the virtual clock's first reading in milliseconds, 0 to 4294967295
                    (default 0)
  --frames DIR      write every drawn frame to DIR as tick-NNNNN.png
  --write-record FILE
                    at the end, write the record of the game being played (from its
                    start or its last F1) to FILE, as the game sends it to the portal
  --autopilot SEED  a player steers and launches for every tick (after the script's
                    events), aiming by a random sequence from SEED (0 to 4294967295)
  -h, --help        print this text and exit
  --version         print the program's version and exit

A script line is "TICK EVENT [KEY]", fields separated by blanks: the event happens
before tick TICK (a decimal number). EVENT is keydown or keyup with a KEY (space,
left, right, up, down, or a virtual key code in hex such as 0x41), f1 (start a new
game) without one, or late with a number of milliseconds from 0 to 60000 that the
clock jumps ahead before the tick, as when the machine stalls. Empty lines and lines starting with '#' are ignored; lines need not
be sorted, and the events of one tick happen in file order. For example:

  # launch the ball, then drive right for a second
  10 keydown space
  12 keyup space
  20 keydown right
  45 keyup right

Exit status: 0 done, 1 output could not be written, 2 bad arguments, script or record
(a record the game cannot have made stops after the last tick it could play).
)";
}

}  // namespace tankrusch::sim
