// SPDX-License-Identifier: GPL-3.0-or-later
// GameRecord: everything one game's state depends on, so that the game can be played again
// exactly, by the portal to check a submitted score and by tankrusch-sim to show it.
//
// A game is driven tick by tick. A tick that is on time runs two updates and draws the frame;
// a late tick runs one update and draws nothing. In every update the truck polls its input
// once, and what that poll leaves (fire, horizontal) is all the update reads from outside.
// So the record is two lists of runs: which ticks were on time, and the input of each update,
// each run holding one value for a number of ticks or updates.
//
// The bytes: one version byte, then a zlib stream holding a flags byte (bit 0: the tamper
// mark) and the two lists of runs as LEB128 numbers (see game_record.cpp). One game has
// exactly one encoding: a decoder refuses runs of length 0 and two neighbouring equal runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/packed_runs.h"

namespace tankrusch {

// What one update's poll of the truck's input left: fire held, and the direction.
struct RecordedInput {
    bool fire = false;
    std::int8_t horizontal = 0;  // -1 left, 0 none, +1 right

    bool operator==(const RecordedInput&) const = default;
};

struct RecordLimits {
    // The largest record a reader takes, in bytes as sent.
    static constexpr std::size_t maxBytes = 256 * 1024;
    // Six hours of play at 50 updates per second; a reader refuses longer records, and a game
    // stops recording once it has this many.
    static constexpr std::uint64_t maxUpdates = 1'080'000;
};

class GameRecord {
  public:
    static constexpr std::uint8_t formatVersion = 1;

    struct TimingRun {
        std::uint32_t ticks = 0;
        bool onTime = false;  // two updates per tick, else one
        bool operator==(const TimingRun&) const = default;
    };
    struct InputRun {
        std::uint32_t updates = 0;
        RecordedInput input;
        bool operator==(const InputRun&) const = default;
    };

    // Called after each update with what its poll gave, and after each tick; a tick with one
    // update was late, one with two on time, one with none (no game to update) leaves no
    // trace. Once the record holds maxUpdates updates it takes no more and is marked full.
    void addUpdate(RecordedInput input);
    void endTick();

    std::uint64_t ticks() const { return tickCount; }
    std::uint64_t updates() const { return updateCount; }
    // More was played than the record could keep.
    bool full() const { return isFull; }

    // The record of the first n ticks (all of them when n is more).
    GameRecord firstTicks(std::uint64_t n) const;

    std::vector<TimingRun> timingRuns() const;
    std::vector<InputRun> inputRuns() const;

    // Appends a run to a record being rebuilt from its runs (the decoder, tests); the caller
    // keeps the two lists in step.
    void appendTiming(TimingRun run);
    void appendInput(InputRun run);

    // The tamper flag as it stood when the best score was captured or submitted.
    bool tampered = false;

    // What the runs take in memory.
    std::size_t memoryBytes() const { return timing.memoryBytes() + inputs.memoryBytes(); }

    // The same game: the same runs and the same tamper mark.
    bool operator==(const GameRecord& other) const {
        return tampered == other.tampered && timing == other.timing && inputs == other.inputs;
    }

  private:
    // Timing runs hold onTime (1 bit), input runs the input's symbol (3 bits).
    PackedRuns timing{1};
    PackedRuns inputs{3};
    std::uint64_t tickCount = 0;
    std::uint64_t updateCount = 0;
    // The updates of the tick in progress, taken into the runs when it ends.
    std::array<RecordedInput, 2> pending{};
    int updatesThisTick = 0;
    bool isFull = false;
};

// The record as sent: version byte and zlib stream.
std::vector<std::uint8_t> encodeGameRecord(const GameRecord& record);

struct RecordDecoding {
    std::optional<GameRecord> record;
    std::string error;  // why there is no record: truncated, corrupt, too long, ...
};

// Reads a record. Bounded: more than RecordLimits::maxBytes is refused unread, and inflating
// stops as soon as the runs hold more than maxUpdates updates, so no input makes it allocate
// more than a few bytes per update of that limit.
RecordDecoding decodeGameRecord(std::span<const std::uint8_t> bytes,
                                std::uint64_t maxUpdates = RecordLimits::maxUpdates);

}  // namespace tankrusch
