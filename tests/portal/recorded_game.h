// SPDX-License-Identifier: GPL-3.0-or-later
// A game played by the game's own code on a virtual clock, with a player that keeps the
// ball in play, and recorded as the game records it: what a real player's record is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/game_record.h"

namespace tankrusch::sim {
class Simulation;
}

namespace tankrusch::portal::testing {

struct RecordedGame {
    GameRecord record;
    std::string bytes;          // the record as the game sends it
    std::int32_t score = 0;     // the game's score after its last tick
    std::int32_t playTime = 0;  // milliseconds, as the game measures it
};

// `ticks` ticks (25 a second) of one game, or fewer: until the score is `untilScore` or the
// game is over. Each
// `aim` (pixels beside the ball the truck steers to) plays a game of its own.
RecordedGame playRecordedGame(int ticks, int aim = 0,
                              std::optional<std::int32_t> untilScore = std::nullopt);
// The same game as playRecordedGame(ticks, aim) for its first `switchAt` ticks; from then on
// played with `laterAim`: someone else's game carried on.
RecordedGame playSwitchedGame(int ticks, int aim, int switchAt, int laterAim);

std::string recordBytes(const GameRecord& record);

// A game of its own, for every seed, by a player whose aim wanders: what many different
// honest players play.
RecordedGame playOwnWayGame(int ticks, unsigned seed);

// A game of the simulation's autopilot of `seed` (see tools/sim), on a clock starting at
// clockStart: one near 2^32 wraps during the game.
RecordedGame playAutopilotGame(int ticks, std::uint32_t seed, std::uint32_t clockStart = 1000);

// The game played by the player of playRecordedGame(ticks, aim) on a machine where
// `beforeTick(tick, simulation)` runs before each tick: a slow or stalled machine advances
// the clock, a dialog advances it and resumes the controller's timing.
RecordedGame playTimedGame(int ticks,
                           const std::function<void(int tick, sim::Simulation&)>& beforeTick);

// The game a script of keys plays in `ticks` ticks (see tankrusch-sim).
RecordedGame scriptedGame(const std::string& script, int ticks);

// The input of each update of a record, in order.
std::vector<RecordedInput> updateInputs(const GameRecord& record);
// Those updates in other ticks: tick t is on time (two updates) when onTime(t) says so and
// two are left, late (one update) otherwise. The game played is the same.
GameRecord inTicks(const std::vector<RecordedInput>& inputs,
                   const std::function<bool(std::uint64_t tick)>& onTime);
// Whether each tick of the record was on time, for inTicks: the record's own timing.
std::function<bool(std::uint64_t tick)> timingOf(const GameRecord& record);
// The record's inputs with eight updates of wiggle (left, left, right four times, left,
// left: the truck ends where it was, at rest) where the truck rests, no ball or drop is near
// it, and a box is hit meanwhile: the same game.
std::vector<RecordedInput> wiggled(const GameRecord& record);
// The record's inputs with the fire key held in 300 updates where it does nothing: the same
// game.
std::vector<RecordedInput> withIdleFire(const GameRecord& record);
// A play time the game could have measured after the record's last tick.
std::int32_t playTimeOf(const GameRecord& record);

}  // namespace tankrusch::portal::testing
