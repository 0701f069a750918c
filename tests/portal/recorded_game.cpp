// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorded_game.h"

#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "platform/key_codes.h"
#include "playfield/playfield.h"
#include "resources/embedded_resources.h"
#include "simulation.h"

namespace tankrusch::portal::testing {

namespace {

// Launches a held ball and drives the truck under the lowest falling one. The latch takes
// changes only: a release and a press in one tick would be read as a release.
class Player {
  public:
    // `aim`: how many pixels beside the ball the truck wants to be, for a game of its own.
    explicit Player(int aim) : aim(aim) {}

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
        bool fire = held && !space;  // pressed one tick, released the next
        if (fire != space) fire ? keys.keyDown(vk::space) : keys.keyUp(vk::space);
        space = fire;
        int want = 0;
        if (lowest) {
            int gap = lowest->position.x + aim - game->truck->position.x;
            want = gap > 3 ? 1 : gap < -3 ? -1 : 0;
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
    int aim;
    bool space = false;
    int direction = 0;
};

}  // namespace

std::string recordBytes(const GameRecord& record) {
    std::vector<std::uint8_t> bytes = encodeGameRecord(record);
    return {bytes.begin(), bytes.end()};
}

RecordedGame playRecordedGame(int ticks, int aim, std::optional<std::int32_t> untilScore) {
    static const EmbeddedResources resources;
    sim::Simulation s(resources, 1000);
    Player player(aim);
    for (int tick = 0; tick < ticks; ++tick) {
        player(s);
        s.runTick();
        if (untilScore && s.controller->playfield->score.value == *untilScore) break;
    }
    RecordedGame game;
    game.record = *s.controller->record;
    game.bytes = recordBytes(game.record);
    game.score = s.controller->playfield->score.value;
    game.playTime = static_cast<std::int32_t>(s.clock.now() - s.controller->startTime);
    return game;
}

}  // namespace tankrusch::portal::testing
