// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation's script: key events and restart requests, each before a given tick.
//
//   TICK EVENT [NAME]      e.g. "12 keydown space", "40 keyup 0x41", "300 f1", "90 late 75"
//
// Fields are separated by blanks; empty lines and lines starting with '#' are ignored; lines
// need not be sorted, and events of one tick apply in file order.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tankrusch::sim {

struct ScriptEvent {
    enum class Kind { keyDown, keyUp, f1, late };

    std::uint64_t tick = 0;
    Kind kind = Kind::keyDown;
    int key = 0;                     // the virtual key code of a key event
    std::uint32_t milliseconds = 0;  // how far the clock jumps ahead before a late tick
};

struct ScriptResult {
    std::vector<ScriptEvent> events;  // sorted by tick, file order within a tick
    std::string error;                // empty when the whole script was read
};

// A number written in decimal digits only: no sign, no blanks. False when it is not one or does
// not fit.
bool parseDecimal(const std::string& text, std::uint64_t& value);

// Reads a whole script. On the first malformed line the result carries an error naming the
// line number and the problem, and no events.
ScriptResult parseScript(std::istream& in);
ScriptResult parseScript(const std::string& text);

}  // namespace tankrusch::sim
