// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorded_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "autopilot.h"
#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "platform/key_codes.h"
#include "playfield/playfield.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"
#include "script.h"
#include "simulation.h"

namespace tankrusch::portal::testing {

namespace {

// Launches a held ball and drives the truck under the lowest falling one. The latch takes
// changes only: a release and a press in one tick would be read as a release.
class Player {
  public:
    // `aim`: how many pixels beside the ball the truck wants to be, for a game of its own.
    explicit Player(int aim) : aim(aim) {}
    // A player of its own kind: a wider or narrower dead zone, an aim that wanders while no
    // ball falls, a launch that waits a little, all drawn from `seed`.
    explicit Player(unsigned seed) : zone(2 + static_cast<int>(seed % 5)), random(seed) {}

    void operator()(sim::Simulation& s) {
        KeyLatch& keys = s.run.keyLatch;
        const Playfield* game = s.controller->playfield.get();
        if (!game) return;
        bool held = false;
        const Ball* lowest = nullptr;
        for (std::int32_t i = 0; i < game->balls.count(); ++i) {
            const auto* ball = static_cast<const Ball*>(game->balls.at(i));
            if (ball->dead) continue;
            held = held || ball->stuck;
            if (ball->stepY > 0 && (!lowest || ball->position.y > lowest->position.y))
                lowest = ball;
        }
        if (random && !lowest && (*random)() % 10 == 0)
            aim = static_cast<int>((*random)() % 25) - 12;
        // Pressed one tick, released the next.
        bool fire = held && !space && (!random || (*random)() % 3 == 0);
        if (fire != space) fire ? keys.keyDown(vk::space) : keys.keyUp(vk::space);
        space = fire;
        int want = 0;
        if (lowest) {
            int gap = lowest->position.x + aim - game->truck->position.x;
            want = gap > zone ? 1 : gap < -zone ? -1 : 0;
        }
        // Pressed again every tick, as a held key repeats: a serve forgets every key.
        if (want != direction || want != 0) {
            keys.keyUp(want > 0 ? vk::left : vk::right);
            if (want == 0) keys.keyUp(vk::left);
            if (want != 0) keys.keyDown(want > 0 ? vk::right : vk::left);
        }
        direction = want;
    }

  private:
    int aim = 0;
    int zone = 3;
    std::optional<std::mt19937> random;
    bool space = false;
    int direction = 0;
};

}  // namespace

std::string recordBytes(const GameRecord& record) {
    std::vector<std::uint8_t> bytes = encodeGameRecord(record);
    return {bytes.begin(), bytes.end()};
}

namespace {

RecordedGame finished(sim::Simulation& s) {
    RecordedGame game;
    game.record = *s.controller->record;
    game.bytes = recordBytes(game.record);
    game.score = s.controller->playfield->score.value;
    game.playTime = static_cast<std::int32_t>(s.clock.now() - s.controller->startTime);
    return game;
}

const EmbeddedResources& gameArt() {
    static const EmbeddedResources resources;
    return resources;
}

// `steer` sets the keys before each tick, `beforeTick` then stands for the machine.
RecordedGame play(int ticks, const std::function<void(int tick, sim::Simulation&)>& steer,
                  std::optional<std::int32_t> untilScore = std::nullopt,
                  const std::function<void(int tick, sim::Simulation&)>& beforeTick = {},
                  std::uint32_t clockStart = 1000) {
    sim::Simulation s(gameArt(), clockStart);
    for (int tick = 0; tick < ticks; ++tick) {
        steer(tick, s);
        if (beforeTick) beforeTick(tick, s);
        s.runTick();
        if (untilScore && s.controller->playfield->score.value == *untilScore) break;
        // The game asks whether to play again before it ticks once more.
        if (s.controller->gameOver) break;
    }
    return finished(s);
}

// One player for the whole game.
std::function<void(int tick, sim::Simulation&)> steadily(Player player) {
    return [player](int, sim::Simulation& s) mutable { player(s); };
}

}  // namespace

std::vector<RecordedInput> updateInputs(const GameRecord& record) {
    std::vector<RecordedInput> inputs;
    for (const GameRecord::InputRun& run : record.inputRuns())
        inputs.insert(inputs.end(), run.updates, run.input);
    return inputs;
}

GameRecord inTicks(const std::vector<RecordedInput>& inputs,
                   const std::function<bool(std::uint64_t tick)>& onTime) {
    GameRecord record;
    for (std::size_t at = 0; at < inputs.size(); record.endTick()) {
        bool two = onTime(record.ticks()) && at + 1 < inputs.size();
        record.addUpdate(inputs[at++]);
        if (two) record.addUpdate(inputs[at++]);
    }
    return record;
}

std::function<bool(std::uint64_t)> timingOf(const GameRecord& record) {
    std::vector<bool> onTime;
    for (const GameRecord::TimingRun& run : record.timingRuns())
        onTime.insert(onTime.end(), run.ticks, run.onTime);
    return [onTime](std::uint64_t tick) { return tick < onTime.size() && onTime[tick]; };
}

std::vector<RecordedInput> wiggled(const GameRecord& record) {
    struct Update {
        std::int32_t velocity, x, lowestBall, drop, score;
    };
    std::vector<Update> updates;
    replayGame(record, gameArt(), {}, false, [&updates](const Playfield& game) {
        std::int32_t lowest = 0;
        for (std::int32_t i = 0; i < game.balls.count(); ++i)
            lowest = std::max(lowest, game.balls.at(i)->position.y);
        updates.push_back({game.truck->velocity, game.truck->position.x, lowest,
                           game.drop->position.y, game.score.value});
    });
    std::vector<RecordedInput> inputs = updateInputs(record);
    const std::int8_t moves[] = {-1, -1, 1, 1, 1, 1, -1, -1};
    for (std::size_t u = 1; u + 20 < inputs.size(); ++u) {
        bool quiet = updates[u - 1].velocity == 0 && updates[u + 7].score != updates[u - 1].score &&
                     updates[u].x > TankTruck::leftmostX + 5 &&
                     updates[u].x < TankTruck::rightmostX - 5;
        for (std::size_t j = u - 1; quiet && j < u + 20; ++j) {
            quiet = (j >= u + 8 || inputs[j].horizontal == 0) && updates[j].lowestBall < 180 &&
                    (updates[j].drop < 180 || updates[j].drop > 300);
        }
        if (!quiet) continue;
        for (std::size_t j = 0; j < 8; ++j) inputs[u + j].horizontal = moves[j];
        return inputs;
    }
    ADD_FAILURE() << "no quiet place to wiggle";
    return inputs;
}

std::vector<RecordedInput> withIdleFire(const GameRecord& record) {
    // Whether fire, polled in an update, changes nothing in the next: the truck neither
    // holds a ball nor has glue, and no serve (whose new truck would take it) comes between.
    std::vector<bool> idle;
    bool served = true;
    replayGame(record, gameArt(), {}, false, [&](const Playfield& game) {
        idle.push_back(!served && !game.servePending && !game.truck->sticky && !game.truck->glue);
        served = game.servePending;
    });
    std::vector<RecordedInput> inputs = updateInputs(record);
    int pressed = 0;
    for (std::size_t u = inputs.size() / 3; u < inputs.size() && pressed < 300; ++u) {
        if (!idle[u] || inputs[u].fire) continue;
        inputs[u].fire = true;
        ++pressed;
    }
    EXPECT_EQ(pressed, 300) << "places for an idle key";
    return inputs;
}

std::int32_t playTimeOf(const GameRecord& record) {
    return static_cast<std::int32_t>(40 * record.ticks());
}

RecordedGame playRecordedGame(int ticks, int aim, std::optional<std::int32_t> untilScore) {
    return play(ticks, steadily(Player(aim)), untilScore);
}

RecordedGame playSwitchedGame(int ticks, int aim, int switchAt, int laterAim) {
    return play(ticks, [first = Player(aim), later = Player(laterAim), switchAt](
                           int tick, sim::Simulation& s) mutable {
        tick < switchAt ? first(s) : later(s);
    });
}

RecordedGame playTimedGame(int ticks,
                           const std::function<void(int tick, sim::Simulation&)>& beforeTick) {
    return play(ticks, steadily(Player(0)), std::nullopt, beforeTick);
}

RecordedGame playOwnWayGame(int ticks, unsigned seed) {
    return play(ticks, steadily(Player(seed)));
}

RecordedGame playAutopilotGame(int ticks, std::uint32_t seed, std::uint32_t clockStart) {
    return play(
        ticks, [pilot = sim::Autopilot(seed)](int, sim::Simulation& s) mutable { pilot(s); },
        std::nullopt, {}, clockStart);
}

RecordedGame scriptedGame(const std::string& script, int ticks) {
    sim::ScriptResult parsed = sim::parseScript(script);
    EXPECT_EQ(parsed.error, "");
    sim::Simulation s(gameArt(), 1000, parsed.events);
    for (int tick = 0; tick < ticks && !s.controller->gameOver; ++tick) s.runTick();
    return finished(s);
}

}  // namespace tankrusch::portal::testing
