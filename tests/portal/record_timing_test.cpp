// SPDX-License-Identifier: GPL-3.0-or-later
// A record's ticks against its play time: the games the game's own controller recorded on
// machines that were slow, stalled or waited in a dialog all fit, the crafted ones do not.
#include <gtest/gtest.h>

#include "portal/replay/record_replayer.h"
#include "portal/service/game_replay.h"
#include "recorded_game.h"
#include "simulation.h"

namespace tankrusch::portal::testing {
namespace {

TEST(RecordTiming, EveryRealGameFitsItsPlayTime) {
    const int ticks = 1500;
    struct Case {
        const char* name;
        std::function<void(int, sim::Simulation&)> machine;
    };
    const Case cases[] = {
        {"on time", [](int, sim::Simulation&) {}},
        {"a little slow", [](int, sim::Simulation& s) { s.clock.advance(38); }},
        {"slow, every tick late", [](int, sim::Simulation& s) { s.clock.advance(45); }},
        {"a stall of five minutes",
         [](int tick, sim::Simulation& s) {
             if (tick == 700) s.clock.advance(300'000);
         }},
        {"a stall of five minutes just before the last tick",
         [](int tick, sim::Simulation& s) {
             if (tick == ticks - 1) s.clock.advance(300'000);
         }},
        // A process stopped (Ctrl+Z) or a menu held open stops the main loop without moving the
        // schedule; the frames are caught up by late ticks, and a score reached among the first
        // of them is registered with all of the stall in its play time.
        {"an hour's stall five ticks before the end",
         [](int tick, sim::Simulation& s) {
             if (tick == ticks - 5) s.clock.advance(3'600'000);
         }},
        {"late ticks of a second each at the end",
         [](int tick, sim::Simulation& s) {
             if (tick >= ticks - 40) s.clock.advance(1000);
         }},
        {"an hour in a dialog",
         [](int tick, sim::Simulation& s) {
             if (tick != 700) return;
             s.clock.advance(3'600'000);
             s.controller->resumeTiming();
         }},
    };
    RecordReplayer replayer;
    for (const Case& c : cases) {
        RecordedGame game = playTimedGame(ticks, c.machine);
        ASSERT_EQ(game.record.ticks(), static_cast<std::uint64_t>(ticks)) << c.name;
        ReplayFindings findings = replayer.replay(game.bytes, replayLongest);
        ASSERT_EQ(findings.problem, "") << c.name;
        EXPECT_EQ(findings.timing.ticks, ticks) << c.name;
        EXPECT_EQ(recordTimingProblem(game.playTime, findings.timing), "")
            << c.name << ": " << game.playTime << " ms, " << findings.timing.trailingLate
            << " late at the end";
    }
}

TEST(RecordTiming, TicksThatCannotBeThoseOfThePlayTimeAreFlagged) {
    struct Case {
        const char* name;
        std::int32_t playTime;
        RecordTiming timing;
        const char* problem;
    };
    const Case cases[] = {
        // 179 761 ticks take 7 190 400 ms on their schedule, however late each one was.
        {"every tick late, half the time claimed",
         3'559'400,
         {179'761, 179'761},
         reasonTooManyTicks},
        {"one tick more than the schedule allows", 40'000, {1003, 0}, reasonTooManyTicks},
        {"a negative play time", -40, {10, 0}, reasonTooManyTicks},
        {"eighteen minutes claimed as three weeks",
         2'000'000'000,
         {27'000, 0},
         reasonPlayTimeTooLong},
        {"on time to the end, and thirteen hours more",
         40 * 27'000 + 13 * 3'600'000,
         {27'000, 0},
         reasonPlayTimeTooLong},
        {"the most ticks the schedule allows", 40'000, {1002, 0}, ""},
        {"twelve hours after the last on-time tick", 40 * 27'000 + 12 * 3'600'000, {27'000, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordTimingProblem(c.playTime, c.timing), c.problem) << c.name;
}

}  // namespace
}  // namespace tankrusch::portal::testing
