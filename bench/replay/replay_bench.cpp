// SPDX-License-Identifier: GPL-3.0-or-later
// What a record costs: its size per hour of play, and what replaying it costs the portal,
// measured against the one password hash that every submission costs anyway.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot.h"
#include "portal/replay/game_course.h"
#include "portal/service/password_hasher.h"
#include "protocol/game_record.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"
#include "simulation.h"

using namespace tankrusch;
using WallClock = std::chrono::steady_clock;

namespace {

// A tick is 40 ms, so 25 a second and 90 000 an hour.
constexpr std::uint64_t ticksPerHour = 3600 * 1000 / 40;

// What one call of play() yields. The ticks are the total over all its games, which is what sizes
// per hour are divided by.
struct Played {
    std::vector<GameRecord> games;  // every game, whole
    std::uint64_t ticks = 0;
};

// Plays `ticks` ticks, a new game at once after each game over when `restart` is set (the
// player answers "Ja"); otherwise one game that goes on as the simulation lets it.
Played play(std::uint64_t ticks, bool restart,
            const std::function<void(sim::Simulation&, std::uint64_t)>& player) {
    // Static, so that the resources are loaded once and shared by each call.
    static const EmbeddedResources resources;
    sim::Simulation s(resources, 0);
    Played played;
    // Holding the record keeps it alive after the controller moves on to a new one. Its address
    // cannot be reused meanwhile, so comparing pointers is enough to notice a new game.
    std::shared_ptr<GameRecord> current = s.controller->record;
    for (std::uint64_t k = 0; k < ticks; ++k) {
        // The player acts before the tick runs, so its keys are already in the latch for that
        // tick.
        player(s, k);
        s.runTick();
        if (s.controller->record != current) {
            played.games.push_back(*current);
            current = s.controller->record;
        }
        // Only flags are set here. The new record turns up in the controller on a later pass, and
        // the comparison above then stores the finished game.
        if (restart && s.controller->gameOver) {
            s.controller->gameOver = false;
            s.controller->restartRequested = true;
        }
    }
    // The game under way when the ticks run out is kept too, so there is at least one game even
    // for 0 ticks. The search for the longest record in main() relies on that.
    played.games.push_back(*current);
    played.ticks = ticks;
    return played;
}

// Sums the encoded and in-memory sizes of all games and divides them by the hours played: 1000 B
// over 2000 ticks (0.022 h) is reported as 45 000 B/h. The longest game is the one with the most
// ticks, not the most bytes, and the first of equals is kept.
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
    // Options come in pairs, so a last argument without a value is ignored. "--hours 0.5" gives 45
    // 000 ticks.
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--hours") == 0) hours = std::atof(argv[i + 1]);
    const auto ticks = static_cast<std::uint64_t>(hours * ticksPerHour);

    std::printf("record sizes per hour of play (autopilot and random keys: %.2f h each):\n", hours);
    // One pilot, taken by reference, plays all the games in turn, so whatever state it has carries
    // over from game to game.
    sim::Autopilot pilot(1);
    const Played autopilot =
        play(ticks, true, [&](sim::Simulation& s, std::uint64_t) { pilot(s); });
    reportSizes("autopilot, new game after game over", autopilot);
    // The fixed seed gives the same sequence of numbers on each run, so that sizes can be compared
    // between runs.
    std::mt19937 random(5);
    const Played mashing = play(ticks, true, [&](sim::Simulation& s, std::uint64_t) {
        // A key event in about one tick in eight: some six a second, at random.
        const int keys[] = {vk::left, vk::right, vk::space};
        if (random() % 8 == 0) {
            // Key and direction are drawn independently, so a key may be released that was not
            // down, or pressed again while held.
            const int key = keys[random() % 3];
            if (random() % 2)
                s.run.keyLatch.keyDown(key);
            else
                s.run.keyLatch.keyUp(key);
        }
    });
    reportSizes("random keys, new game after game over", mashing);
    // The game recorded from a person's play of the first level, per hour at its own pace.
    std::ifstream in(TANKRUSCH_RECORDED_GAME);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<sim::ScriptEvent> events = sim::parseScript(text.str()).events;
    std::size_t next = 0;
    // A single game without restart: 2000 ticks of 40 ms are the 80 s in the report's label.
    // Events at tick 2000 or later are not played.
    const Played recorded = play(2000, false, [&](sim::Simulation& s, std::uint64_t k) {
        // Hands over all events of this tick before it runs. The events must be in rising order of
        // tick: one whose tick had already passed would match no more and hold back those after
        // it.
        for (; next < events.size() && events[next].tick == k; ++next) {
            if (events[next].kind == sim::ScriptEvent::Kind::keyDown)
                s.run.keyLatch.keyDown(events[next].key);
            else if (events[next].kind == sim::ScriptEvent::Kind::keyUp)
                s.run.keyLatch.keyUp(events[next].key);
        }
    });
    reportSizes("recorded play of level 0 (80 s)", recorded);

    // The portal replays every game: an hour of play costs the replays of all its games.
    static const EmbeddedResources resources;
    // Counted in the plain replay only. The two timings after it replay the same games, so their
    // rates divide the same count.
    std::uint64_t updates = 0;
    int unplayed = 0;
    const double replaySeconds = secondsOf([&] {
        for (const GameRecord& game : autopilot.games) {
            const ReplayOutcome outcome = replayGame(game, resources);
            updates += outcome.updates;
            if (!outcome.played) ++unplayed;
        }
    });
    // What the portal's replay costs with the course it notes to find copies.
    const double courseSeconds = secondsOf([&] {
        for (const GameRecord& game : autopilot.games) {
            // A new course for each game, so that the positions of one do not run into the next.
            portal::GameCourse course;
            replayGame(game, resources, {}, false,
                       [&course](const Playfield& at) { course.afterUpdate(at); });
            // The key is worked out inside the timed part because it belongs to the cost of noting
            // a course, though its value is not used here.
            course.courseKey();
        }
    });
    const double drawnSeconds = secondsOf([&] {
        for (const GameRecord& game : autopilot.games) replayGame(game, resources, {}, true);
    });
    std::printf(
        "\nreplay of the autopilot's %.2f h: %zu games, %llu updates, %d not played "
        "to their end\n",
        hours, autopilot.games.size(), static_cast<unsigned long long>(updates), unplayed);
    std::printf("replay without frames: %.0f updates/s (%.3f s)\n", updates / replaySeconds,
                replaySeconds);
    std::printf("replay noting its course: %.0f updates/s (%.3f s, %.2f times the plain replay)\n",
                updates / courseSeconds, courseSeconds, courseSeconds / replaySeconds);
    std::printf("replay drawing every frame: %.0f updates/s (%.3f s)\n", updates / drawnSeconds,
                drawnSeconds);
    // Starts at the first game, which play() guarantees, and moves only to a strictly longer one.
    std::size_t longest = 0;
    for (std::size_t g = 0; g < autopilot.games.size(); ++g)
        if (autopilot.games[g].ticks() > autopilot.games[longest].ticks()) longest = g;
    const GameRecord& game = autopilot.games[longest];
    // Averaged over 100 rounds, as a single one may be too short to time well. The encoding is
    // inside the loop, so the figure covers both directions.
    const double decodeSeconds = secondsOf([&] {
                                     for (int i = 0; i < 100; ++i)
                                         decodeGameRecord(encodeGameRecord(game));
                                 }) /
                                 100;
    std::printf("encode + decode of the longest record (%.2f h): %.3f ms\n",
                static_cast<double>(game.ticks()) / ticksPerHour, 1000 * decodeSeconds);

    portal::PasswordHasher hasher(portal::HashCost::interactive(), 1);
    // Hashed before the clock starts, so that only verifications are timed.
    const std::string stored = hasher.hash("GurkaTraktor47");
    const int verifications = 10;
    const double hashSeconds = secondsOf([&] {
                                   for (int i = 0; i < verifications; ++i)
                                       hasher.verify(stored, "GurkaTraktor47");
                               }) /
                               verifications;
    // The replay time covers all the autopilot's games, so it is divided by the hours asked for: 1
    // s for 2 h is 0.5 s per hour, or 10 verifications of 0.05 s.
    const double perHour = replaySeconds / hours;
    std::printf("argon2id (interactive) verification: %.1f ms\n", 1000 * hashSeconds);
    std::printf("replay of one hour of play = %.2f argon2id verifications\n",
                perHour / hashSeconds);
    return 0;
}
