// SPDX-License-Identifier: GPL-3.0-or-later
// Games played in the simulation, recorded by the controller as the program records them,
// then played again from their bytes by the replay library: after every tick the replay's
// game must be in exactly the state the played game was in, frame included.
#include "replay/replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot.h"
#include "objects/tank_truck.h"
#include "report.h"
#include "resources/embedded_resources.h"
#include "simulation.h"

namespace tankrusch {
namespace {

const EmbeddedResources& gameArt() {
    static const EmbeddedResources resources;
    return resources;
}

// The state after a tick, as the simulation reports it, without what only the controller
// knows (its clock and frame count); the frame only when the tick drew one, since before its
// first frame a game shows whatever the last game left.
std::string stateAfterTick(std::int64_t tick, const Playfield& game, bool drawn, bool tamper,
                           const std::vector<int>& sounds, std::span<const std::uint8_t> frame) {
    static const std::vector<std::uint8_t> blank(Screen::frameBytes, 0);
    sim::TickFacts facts;
    facts.tick = tick;
    facts.drawn = drawn;
    facts.gameOver = game.gameOver;
    facts.tamper = tamper;
    return sim::reportTick(facts, &game, sounds, drawn ? frame : std::span(blank));
}

// One game of a scenario: the controller's record and the state after each of its ticks.
struct PlayedGame {
    std::shared_ptr<const GameRecord> record;
    std::vector<std::string> states;
    bool late = false;  // some tick after the first was late
};

// What a scenario does before each tick, besides its script: keys of a bot, F1, clock jumps.
using Driver = std::function<void(sim::Simulation&, std::uint64_t tick)>;

// The autopilot as a scenario's driver.
Driver autopilot(std::uint32_t seed) {
    return [pilot = std::make_shared<sim::Autopilot>(seed)](sim::Simulation& s, std::uint64_t) {
        (*pilot)(s);
    };
}

std::vector<PlayedGame> play(const std::string& script, std::uint32_t clockStart, int ticks,
                             const Driver& driver) {
    sim::ScriptResult parsed = sim::parseScript(script);
    EXPECT_EQ(parsed.error, "");
    sim::Simulation s(gameArt(), clockStart, parsed.events);
    std::vector<PlayedGame> games;
    for (int k = 0; k < ticks; ++k) {
        if (driver) driver(s, static_cast<std::uint64_t>(k));
        if (s.controller->gameOver) {  // the player says "Ja" to playing again
            s.controller->gameOver = false;
            s.controller->restartRequested = true;
        }
        s.runTick();
        const GameController& c = *s.controller;
        if (games.empty() || games.back().record != c.record) games.push_back({c.record, {}});
        PlayedGame& game = games.back();
        if (!game.states.empty() && !c.drewLastTick) game.late = true;
        game.states.push_back(stateAfterTick(static_cast<std::int64_t>(game.states.size()),
                                             *c.playfield, c.drewLastTick, s.run.tamperFlag,
                                             s.lastSounds(), s.frame()));
    }
    return games;
}

std::string readScript(const std::string& name) {
    std::ifstream in(std::string(TANKRUSCH_SOURCE_DIR) + "/tests/sim/scripts/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Seeded keys at random, F1 now and then, as the soak test plays.
std::string randomKeys(std::uint32_t seed, int ticks) {
    std::mt19937 random(seed);
    const char* keys[] = {"left", "right", "space", "up", "down"};
    std::string script;
    for (int t = 0; t < ticks; ++t) {
        if (random() % 100 < 12)
            script += std::to_string(t) + (random() % 3 ? " keydown " : " keyup ") +
                      keys[random() % 5] + "\n";
        if (t % 1500 == 1499) script += std::to_string(t) + " f1\n";
    }
    return script;
}

struct Scenario {
    const char* name;
    std::string script;
    std::uint32_t clockStart;
    int ticks;
    Driver driver;
    // What the scenario is there to cover, checked so that it keeps covering it.
    int minGames, minLevel, minBalls;
    bool glue, groundBounce, lateTicks, gameOver;
};

void PrintTo(const Scenario& s, std::ostream* out) {
    *out << s.name;
}

std::vector<Scenario> scenarios() {
    Driver jumps = [pilot = autopilot(7)](sim::Simulation& s, std::uint64_t k) {
        pilot(s, k);
        // The machine falls behind now and then: the next ticks are late until caught up.
        if (k % 97 == 96) s.clock.advance(130);
    };
    Driver restarts = [pilot = autopilot(3)](sim::Simulation& s, std::uint64_t k) {
        pilot(s, k);
        if (k % 4000 == 3999) s.controller->restartRequested = true;
    };
    return {
        // name, script, clock start, ticks, driver; games, level, balls, glue, ground bounce,
        // late ticks, game over at least
        {"RecordedPlay",
         readScript("level-complete.txt"),
         0,
         2000,
         {},
         1,
         1,
         2,
         true,
         true,
         false,
         false},
        {"AutopilotManyLevels", "", 0, 60000, autopilot(7), 2, 8, 3, true, true, false, true},
        {"AutopilotAcrossTheClockWrap", "", 0xFFFFFFFFu - 60000u, 12000, autopilot(2), 1, 2, 2,
         true, true, false, false},
        {"AutopilotWithF1Restarts", "", 0, 16000, restarts, 4, 1, 2, true, true, false, false},
        {"AutopilotWithLateFrames", "", 0, 12000, jumps, 1, 1, 2, false, false, true, false},
        {"RandomKeysWithF1", randomKeys(11, 6000), 0, 6000, {}, 4, 0, 1, false, false, false, true},
    };
}

class RecordedGame : public ::testing::TestWithParam<Scenario> {};

TEST_P(RecordedGame, ReplaysToTheSameStateAfterEveryTick) {
    const Scenario& scenario = GetParam();
    const std::vector<PlayedGame> games =
        play(scenario.script, scenario.clockStart, scenario.ticks, scenario.driver);
    EXPECT_GE(static_cast<int>(games.size()), scenario.minGames);

    int maxLevel = 0, maxBalls = 0;
    bool glue = false, groundBounce = false, late = false, over = false;
    for (std::size_t g = 0; g < games.size(); ++g) {
        const PlayedGame& played = games[g];
        ASSERT_EQ(played.record->ticks(), played.states.size()) << "game " << g;
        const RecordDecoding decoded = decodeGameRecord(encodeGameRecord(*played.record));
        ASSERT_TRUE(decoded.record) << decoded.error;

        Replay replay(*decoded.record, gameArt(), true);
        // A video of the game's second half draws from its middle on: each of those frames
        // must be the one the game showed.
        const std::size_t middle = played.states.size() / 2;
        Replay secondHalf(*decoded.record, gameArt(), true);
        secondHalf.drawFrom(middle);
        for (std::size_t k = 0; k < played.states.size(); ++k) {
            ASSERT_TRUE(replay.runTick())
                << "game " << g << " tick " << k << ": " << replay.problem();
            const Playfield& p = replay.game();
            const std::string state =
                stateAfterTick(static_cast<std::int64_t>(k), p, replay.lastTickDrawn(),
                               replay.tamperFlag(), replay.lastSounds(), replay.frame());
            ASSERT_EQ(state, played.states[k]) << "game " << g << " tick " << k;
            ASSERT_TRUE(secondHalf.runTick());
            if (k >= middle) {
                ASSERT_EQ(stateAfterTick(static_cast<std::int64_t>(k), secondHalf.game(),
                                         secondHalf.lastTickDrawn(), secondHalf.tamperFlag(),
                                         secondHalf.lastSounds(), secondHalf.frame()),
                          played.states[k])
                    << "game " << g << " tick " << k << ", drawn from tick " << middle;
            }
            maxLevel = std::max(maxLevel, p.levelNumber);
            maxBalls = std::max(maxBalls, static_cast<int>(p.balls.count()));
            glue = glue || p.truck->glue;
            groundBounce = groundBounce || p.truck->groundBounce;
        }
        EXPECT_FALSE(replay.runTick()) << "the record is over";
        EXPECT_EQ(replay.problem(), "");
        EXPECT_EQ(replay.updatesRun(), played.record->updates());
        EXPECT_EQ(replay.clock().reads, 0u) << "the game read the clock";
        late = late || played.late;
        over = over || replay.gameOverTick() >= 0;
    }
    EXPECT_GE(maxLevel, scenario.minLevel);
    EXPECT_GE(maxBalls, scenario.minBalls);
    EXPECT_TRUE(glue || !scenario.glue);
    EXPECT_TRUE(groundBounce || !scenario.groundBounce);
    EXPECT_TRUE(late || !scenario.lateTicks);
    EXPECT_TRUE(over || !scenario.gameOver);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RecordedGame, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return info.param.name;
                         });

TEST(ReplayGame, GivesTheScoreAtTheLastTickOfARecordCutWhereTheBestScoreWas) {
    sim::ScriptResult parsed = sim::parseScript(readScript("level-complete.txt"));
    sim::Simulation s(gameArt(), 0, parsed.events);
    std::int32_t scoreAtCut = 0;
    for (int k = 0; k < 1200; ++k) {
        s.runTick();
        if (k == 899) scoreAtCut = s.controller->playfield->score.value;
    }
    ASSERT_GT(scoreAtCut, 0);
    for (bool tampered : {false, true}) {
        GameRecord record = s.controller->record->firstTicks(900);
        record.tampered = tampered;
        const ReplayOutcome outcome = replayGame(record, gameArt());
        EXPECT_TRUE(outcome.played) << outcome.problem;
        EXPECT_EQ(outcome.score, scoreAtCut);
        EXPECT_EQ(outcome.ticks, 900u);
        EXPECT_EQ(outcome.updates, record.updates());
        EXPECT_EQ(outcome.tampered, tampered);
        EXPECT_EQ(outcome.gameOverTick, -1);
    }
}

TEST(ReplayGame, ARecordThatGoesOnAfterItsGameIsOverStopsThere) {
    sim::Simulation s(gameArt(), 0, sim::parseScript(randomKeys(11, 3000)).events);
    std::int64_t overAt = -1;
    for (int k = 0; k < 1400; ++k) {
        s.runTick();
        if (overAt < 0 && s.controller->gameOver) overAt = k;
    }
    ASSERT_GE(overAt, 0) << "the random keys lose the first game in time";
    const ReplayOutcome outcome = replayGame(*s.controller->record, gameArt());
    EXPECT_FALSE(outcome.played);
    EXPECT_EQ(outcome.gameOverTick, overAt);
    EXPECT_EQ(outcome.ticks, static_cast<std::uint64_t>(overAt + 1));
    EXPECT_EQ(outcome.problem, "tick " + std::to_string(overAt + 2) +
                                   ": the game was over in tick " + std::to_string(overAt + 1));
    EXPECT_TRUE(replayGame(s.controller->record->firstTicks(overAt + 1), gameArt()).played);
}

// The game forgets every key in the update after a serve: a record that holds one there was
// not made by the game.
TEST(ReplayGame, InputTheGameCannotHaveGivenStopsTheReplay) {
    GameRecord record;
    record.appendTiming({3, true});
    record.appendInput({1, {true, 0}});
    record.appendInput({5, {false, 1}});
    const ReplayOutcome outcome = replayGame(record, gameArt());
    EXPECT_FALSE(outcome.played);
    EXPECT_EQ(outcome.problem,
              "update 1: the record says fire, no direction, but the game's keyboard gave no "
              "fire, no direction");
    EXPECT_EQ(outcome.ticks, 1u);
}

}  // namespace
}  // namespace tankrusch
