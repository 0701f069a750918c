// SPDX-License-Identifier: GPL-3.0-or-later
// RunState: what lives for the whole run of the program rather than one game. The main loop
// owns the one instance and hands it by reference to whoever needs a part of it: the window
// procedure latches keys and chooses the information text, every game's keyboard reads the
// latch, the counters raise the tamper flag, and the registration dialog sends the best score
// with the facts captured beside it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/key_latch.h"
#include "objects/counter_display.h"
#include "protocol/game_record.h"
#include "protocol/high_score_record.h"

namespace tankrusch {

struct RunState {
    RunState() = default;
    RunState(const RunState&) = delete;  // the best score refers to the tamper flag
    RunState& operator=(const RunState&) = delete;

    // Raised by a failed guard check of any counter; lowered when a new game is built.
    bool tamperFlag = false;
    // The best score of this run; never drawn.
    CounterDisplay BestScore{tamperFlag};
    // The highest best score for which the register question has been raised.
    std::int32_t offeredScore = 0;
    // Clock minus the controller's startTime when the best score was last raised or offered.
    std::int32_t bestScoreTime = 0;
    // The tamper flag as it stood at that moment.
    bool bestScoreTampered = false;
    // The record of the game that reached the best score, and how many of its ticks it took:
    // the record goes on growing while that game runs, shared with the controller. None when
    // the best score is 0 or was reached after the record was full.
    std::shared_ptr<const GameRecord> bestScoreRecord;
    std::uint64_t bestScoreTicks = 0;
    // Which text the information dialog shows.
    std::int32_t infoTextIndex = 0;
    // The account and outcome of the submissions of this run.
    HighScoreRecord highScoreRecord;
    // The keys the window procedure has latched and no keyboard has read yet.
    KeyLatch keyLatch;
};

}  // namespace tankrusch
