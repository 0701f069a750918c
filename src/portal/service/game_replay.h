// SPDX-License-Identifier: GPL-3.0-or-later
// What the portal asks of a replay of the game's input record, and what it makes of the
// answer. The replay itself (the game's own update code, headless) comes in through
// `GameReplayer`, so the verification and its workers are testable with a stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "portal/service/score_facts.h"

namespace tankrusch::portal {

// The largest record the portal takes, in bytes; a larger one is flagged unread.
inline constexpr std::size_t recordLargest = 256 * 1024;
// The longest game the portal replays, in updates (six hours at 50 a second): the bound on
// the CPU time one record can cost.
inline constexpr long long replayLongest = 6LL * 3600 * 50;

// The most updates a game of `playTimeMilliseconds` can have had: every update is at least
// 20 ms of play (two a 40 ms frame), the frame in progress counts, and the clock may lag the
// frames a little (1 % and ten updates).
long long recordUpdateLimit(std::int32_t playTimeMilliseconds);

// How a record's ticks lie: all of them, and the late ones after its last on-time tick.
struct RecordTiming {
    long long ticks = 0;
    long long trailingLate = 0;
};

// The longest a late tick is taken to last on the slowest machine that still plays, and what
// one stall may add at the end of a game: a process stopped and continued, a menu held open
// or heavy swapping stop the main loop without moving the schedule on, and a score reached
// among the late ticks that catch the frames up carries all of it. Half a day is far more
// than a game is paused that way; a play time beyond it is not a game's.
inline constexpr long long lateTickLongest = 1000;
inline constexpr long long stallLongest = 12LL * 3600 * 1000;

// Why a record's ticks cannot be those of a game of `playTimeMilliseconds`; empty when they
// can. Every tick waits for its frame on the 40 ms schedule (frame n is due 40 n ms after
// the start, dialogs move the start on by the time they were open), so tick n ran at least
// 40 (n - 1) ms into the play time, late or on time. And an on-time tick started before its
// frame was due, so after the last one the play time is at most its frame's time plus what
// the late ticks after it took, each no longer than lateTickLongest, and one stall.
std::string recordTimingProblem(std::int32_t playTimeMilliseconds, const RecordTiming& timing);

struct ReplayFindings {
    std::string problem;      // why the record could not be read; empty when it could
    long long updates = 0;    // updates the record holds (played when `problem` is empty)
    bool overLimit = false;   // it holds more updates than the replay was allowed
    std::int32_t score = 0;   // the score after the record's last update
    bool tamperMark = false;  // the record says the game saw its counters tampered with
    std::string fingerprint;  // one game, whatever idle input was added to it
    std::string courseKey;    // its beginning, when it was steered; empty otherwise
    RecordTiming timing;
};

class GameReplayer {
  public:
    virtual ~GameReplayer() = default;
    // Reads the record and plays it, at most `updateLimit` updates; never throws for bad
    // bytes (they give a problem).
    virtual ReplayFindings replay(std::string_view record, long long updateLimit) = 0;
};

// Why the findings do not verify the submitted score; empty when they do.
inline constexpr char reasonRecordMalformed[] = "record malformed";
inline constexpr char reasonRecordTooLarge[] = "record too large";
inline constexpr char reasonRecordTooLong[] = "record too long for its play time";
inline constexpr char reasonReplayTooLong[] = "record longer than the portal replays";
inline constexpr char reasonRecordTampered[] = "record has the tamper mark";
inline constexpr char reasonNotReproduced[] = "replay does not reach the score";
inline constexpr char reasonSameGame[] = "the same game as another account's score";
inline constexpr char reasonTooManyTicks[] = "record has more ticks than its play time";
inline constexpr char reasonPlayTimeTooLong[] = "play time longer than its record";

std::string replayVerdict(const ScoreFacts& facts, const ReplayFindings& findings);

}  // namespace tankrusch::portal
