// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's cost of a record, from one run: a game of an hour is played by the autopilot
// and recorded as the game records it; then its replay (read, played, fingerprinted, as a
// replay worker does) is timed beside one argon2id verification of the interactive cost, and
// the video of its first minute beside that minute of play.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "autopilot.h"
#include "portal/replay/game_video.h"
#include "portal/replay/record_replayer.h"
#include "portal/service/password_hasher.h"

namespace {

using Stopwatch = std::chrono::steady_clock;

double secondsSince(Stopwatch::time_point start) {
    return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

}  // namespace

int main() {
    using namespace tankrusch;
    using namespace tankrusch::portal;
    // Zeroed so that a load average that cannot be had prints as 0.00. It is read before any work,
    // so the benchmark's own load is not in it.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average before: %.2f\n", load[0]);

    // 3600 * 25 ticks is an hour at 25 ticks a second. The rates below divide by the ticks the
    // record really holds, so they still hold for a game that ends sooner.
    GameRecord game = sim::longestGame(3600 * 25, 7);
    std::vector<std::uint8_t> bytes = encodeGameRecord(game);
    std::string record(bytes.begin(), bytes.end());
    double playedSeconds = static_cast<double>(game.ticks()) / 25;
    std::printf("record: %llu ticks (%.1f min of play), %zu bytes (%.0f bytes per hour)\n",
                static_cast<unsigned long long>(game.ticks()), playedSeconds / 60, record.size(),
                static_cast<double>(record.size()) * 3600 / playedSeconds);

    RecordReplayer replayer;
    Stopwatch::time_point start = Stopwatch::now();
    // The replayer is made before the clock starts, so only the replay itself is timed. A problem
    // is printed in place of "played", since the time of a replay that stopped early says little.
    ReplayFindings findings = replayer.replay(record, replayLongest);
    double replaySeconds = secondsSince(start);
    std::printf("replay: %.3f s for %lld updates (%.0f updates/s), score %d, %s\n", replaySeconds,
                findings.updates, static_cast<double>(findings.updates) / replaySeconds,
                findings.score, findings.problem.empty() ? "played" : findings.problem.c_str());

    PasswordHasher hasher(HashCost::interactive(), 1);
    std::string stored = hasher.hash("GurkaTraktor47");
    start = Stopwatch::now();
    int hashes = 0;
    // At least 2 s and at least 3 verifications: at 1.5 s each, two take 3 s but a third still
    // runs; at 0.1 s each it goes on to about 20.
    while (secondsSince(start) < 2 || hashes < 3) {
        hasher.verify(stored, "GurkaTraktor47");
        ++hashes;
    }
    double hashSeconds = secondsSince(start) / hashes;
    std::printf("argon2id (interactive) verification: %.1f ms\n", hashSeconds * 1000);
    // Scaled to a full hour first: 0.5 s for 1800 s of play is 1 s an hour, which at 0.05 s a hash
    // is 20 verifications.
    std::printf("replay of one hour of play / one argon2id verification: %.2f\n",
                replaySeconds * 3600 / playedSeconds / hashSeconds);

    GameRecord minute = game.firstTicks(60 * 25);
    std::vector<std::uint8_t> minuteBytes = encodeGameRecord(minute);
    // The process id keeps the files of two runs at the same time apart.
    std::string path = std::filesystem::temp_directory_path().string() + "/tankrusch-bench-" +
                       std::to_string(getpid()) + ".webm";
    start = Stopwatch::now();
    VideoFacts video = renderGameVideo(std::string(minuteBytes.begin(), minuteBytes.end()), path);
    double videoSeconds = secondsSince(start);
    double minuteSeconds = static_cast<double>(minute.ticks()) / 25;
    std::printf(
        "video (%s): %.2f s for %.1f s of play, %lld frames, %ju bytes: %.3f of real "
        "time, %.2f s per minute of play\n",
        video.codec.c_str(), videoSeconds, minuteSeconds, video.frames,
        static_cast<std::uintmax_t>(std::filesystem::file_size(path)), videoSeconds / minuteSeconds,
        videoSeconds * 60 / minuteSeconds);
    // Removed only now, as the report above reads the file's size from disk.
    std::filesystem::remove(path);
    return 0;
}
