// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/replay/reaction_times.h"

#include <algorithm>
#include <span>
#include <vector>

#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"

namespace tankrusch::portal {

namespace {

// Replays a recorded game and measures how long the truck takes to follow each sideways turn of
// the first ball. The callback compares the directions of ball and truck with those remembered
// from earlier ticks and keeps at most one turn waiting for its answer. The answers, in steps of
// 40 ms, are sorted at the end and reduced to their number and their median.
constexpr long long tickMillis = 40;
constexpr long long slowest = 2000;

int sign(std::int32_t value) {
    return (value > 0) - (value < 0);
}

}  // namespace

std::optional<Reactions> measureReactions(std::string_view record) {
    RecordDecoding decoded = decodeGameRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
    if (!decoded.record) return std::nullopt;
    static const EmbeddedResources resources;
    std::vector<long long> answers;
    int ballWay = 0, truckWay = 0;
    std::optional<std::uint64_t> turnedAt;
    int wanted = 0;
    ReplayOutcome outcome = replayGame(*decoded.record, resources, [&](Replay& replay) {
        const Playfield& game = replay.game();
        const auto* ball = static_cast<const Ball*>(game.balls.at(0));
        if (!ball || ball->dead || !game.truck) return;
        std::uint64_t tick = replay.ticksRun();
        int way = sign(ball->horizontalStep());
        int moving = sign(game.truck->velocity);
        if (way != 0 && ballWay != 0 && way != ballWay) {
            // Already on its way there: nothing to answer.
            turnedAt = moving == way ? std::nullopt : std::optional<std::uint64_t>(tick);
            wanted = way;
        } else if (turnedAt && moving == wanted && truckWay != wanted) {
            // A turn at tick 100 answered at tick 106 gives 240 ms. An answer after 50 ticks,
            // exactly 2000 ms, still counts.
            long long millis = static_cast<long long>(tick - *turnedAt) * tickMillis;
            if (millis <= slowest) answers.push_back(millis);
            turnedAt.reset();
        } else if (turnedAt && static_cast<long long>(tick - *turnedAt) * tickMillis > slowest) {
            // Dropping the stale turn keeps a much later move from being taken as its answer.
            turnedAt.reset();
        }
        // A ball going straight keeps its last sideways way, so left, straight, right still counts
        // as one turn.
        if (way != 0) ballWay = way;
        truckWay = moving;
    });
    // A game that did not play through gives nothing, even if some turns were answered before it
    // stopped.
    if (!outcome.played || answers.empty()) return std::nullopt;
    std::sort(answers.begin(), answers.end());
    // With an even number of answers this is the upper of the two middle ones: of four, the third
    // smallest.
    return Reactions{static_cast<int>(answers.size()), answers[answers.size() / 2]};
}

}  // namespace tankrusch::portal
