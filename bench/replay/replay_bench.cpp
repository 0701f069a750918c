// SPDX-License-Identifier: GPL-3.0-or-later
// What a record costs: its size per hour of play, and what replaying it costs the portal,
// measured against the one password hash that every submission costs anyway.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "autopilot.h"
#include "portal/service/password_hasher.h"
#include "protocol/game_record.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"
#include "simulation.h"

using namespace tankrusch;
using WallClock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t ticksPerHour = 3600 * 1000 / 40;

struct Played {
    std::vector<GameRecord> games;  // every game, whole
    std::uint64_t ticks = 0;
};

// Plays `ticks` ticks, a new game at once after each game over when `restart` is set (the
// player answers "Ja"); otherwise one game that goes on as the simulation lets it.
Played play(std::uint64_t ticks, bool restart,
            const std::function<void(sim::Simulation&, std::uint64_t)>& player) {
    static const EmbeddedResources resources;
    sim::Simulation s(resources, 0);
    Played played;
    std::shared_ptr<GameRecord> current = s.controller->record;
    for (std::uint64_t k = 0; k < ticks; ++k) {
        player(s, k);
        s.runTick();
        if (s.controller->record != current) {
            played.games.push_back(*current);
            current = s.controller->record;
        }
        if (restart && s.controller->gameOver) {
            s.controller->gameOver = false;
            s.controller->restartRequested = true;
        }
    }
    played.games.push_back(*current);
    played.ticks = ticks;
    return played;
}

void reportSizes(const char* name, const Played& played) {
    std::size_t bytes = 0, memory = 0, longest = 0;
    std::uint64_t longestTicks = 0;
    for (const GameRecord& g : played.games) {
        const std::size_t size = encodeGameRecord(g).size();
        bytes += size;
        memory += g.memoryBytes();
        if (g.ticks() > longestTicks) {
            longestTicks = g.ticks();
            longest = size;
        }
    }
    const double hours = static_cast<double>(played.ticks) / ticksPerHour;
    std::printf(
        "%-34s %6zu games %9.0f B/h sent %9.0f B/h in memory; longest game %.2f h, "
        "%zu B\n",
        name, played.games.size(), bytes / hours, memory / hours,
        static_cast<double>(longestTicks) / ticksPerHour, longest);
}

double secondsOf(const std::function<void()>& work) {
    const WallClock::time_point start = WallClock::now();
    work();
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    double hours = 1;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--hours") == 0) hours = std::atof(argv[i + 1]);
    const auto ticks = static_cast<std::uint64_t>(hours * ticksPerHour);

    std::printf("record sizes per hour of play (%.2f h played each):\n", hours);
    sim::Autopilot pilot(1);
    const Played autopilot =
        play(ticks, true, [&](sim::Simulation& s, std::uint64_t) { pilot(s); });
    reportSizes("autopilot, new game after game over", autopilot);
    std::mt19937 random(5);
    const Played mashing = play(ticks, true, [&](sim::Simulation& s, std::uint64_t) {
        // A key event in about one tick in eight: some six a second, at random.
        const int keys[] = {vk::left, vk::right, vk::space};
        if (random() % 8 == 0) {
            const int key = keys[random() % 3];
            if (random() % 2)
                s.run.keyLatch.keyDown(key);
            else
                s.run.keyLatch.keyUp(key);
        }
    });
    reportSizes("random keys, new game after game over", mashing);

    // One game of the whole time, the autopilot at the keys: the portal's worst case is the
    // longest record it accepts, and this is one that long in play.
    sim::Autopilot longPilot(2);
    const Played single =
        play(ticks, false, [&](sim::Simulation& s, std::uint64_t) { longPilot(s); });
    const GameRecord& game = single.games.front();
    reportSizes("autopilot, one game", single);

    static const EmbeddedResources resources;
    ReplayOutcome outcome;
    const double replaySeconds = secondsOf([&] { outcome = replayGame(game, resources); });
    const double drawnSeconds = secondsOf([&] { replayGame(game, resources, {}, true); });
    std::printf("\nreplay of that game: %llu updates, score %d, %s\n",
                static_cast<unsigned long long>(outcome.updates), outcome.score,
                outcome.played ? "played to its end" : outcome.problem.c_str());
    std::printf("replay without frames: %.0f updates/s (%.3f s for the record)\n",
                outcome.updates / replaySeconds, replaySeconds);
    std::printf("replay drawing every frame: %.0f updates/s (%.3f s)\n",
                outcome.updates / drawnSeconds, drawnSeconds);
    const double decodeSeconds = secondsOf([&] {
                                     for (int i = 0; i < 100; ++i)
                                         decodeGameRecord(encodeGameRecord(game));
                                 }) /
                                 100;
    std::printf("encode + decode of that record: %.3f ms\n", 1000 * decodeSeconds);

    portal::PasswordHasher hasher(portal::HashCost::interactive(), 1);
    const std::string stored = hasher.hash("hemligt123");
    const int verifications = 10;
    const double hashSeconds = secondsOf([&] {
                                   for (int i = 0; i < verifications; ++i)
                                       hasher.verify(stored, "hemligt123");
                               }) /
                               verifications;
    const double perHour = replaySeconds / (static_cast<double>(single.ticks) / ticksPerHour);
    std::printf("argon2id (interactive) verification: %.1f ms\n", 1000 * hashSeconds);
    std::printf("replay of one hour of play = %.2f argon2id verifications\n",
                perHour / hashSeconds);
    return 0;
}
