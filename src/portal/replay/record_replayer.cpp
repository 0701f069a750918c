// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/replay/record_replayer.h"

#include <sodium.h>

#include "objects/tank_truck.h"
#include "replay/replay.h"

namespace tankrusch::portal {

namespace {

// The reader's words for a record of more updates than it was allowed.
constexpr std::string_view overTheLimit = "longer than the update limit";

// Where the game stood each time its score changed: the new score and where the truck was.
// The same game gives the same path however long the player waited between serves or
// whatever keys did nothing (neither moves anything that is hashed); two different games
// with equal scores part at the first box hit with the truck elsewhere, as every hit is
// worth the same and the scores alone would not tell them apart.
class ScorePath {
  public:
    ScorePath() { crypto_generichash_init(&state, nullptr, 0, hashBytes); }
    void add(const Playfield& game) {
        std::int32_t score = game.score.value;
        if (score == last) return;
        last = score;
        Point3 truck = game.truck ? game.truck->position : Point3{};
        unsigned char bytes[12];
        put(bytes, score);
        put(bytes + 4, truck.x);
        put(bytes + 8, truck.y);
        crypto_generichash_update(&state, bytes, sizeof bytes);
    }
    std::string finish() {
        unsigned char digest[hashBytes];
        crypto_generichash_final(&state, digest, sizeof digest);
        char hex[2 * hashBytes + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        return hex;
    }

  private:
    static void put(unsigned char* to, std::int32_t value) {
        for (int i = 0; i < 4; ++i) to[i] = static_cast<unsigned char>(value >> (8 * i));
    }

    static constexpr std::size_t hashBytes = 16;
    crypto_generichash_state state{};
    std::int32_t last = 0;
};

}  // namespace

ReplayFindings RecordReplayer::replay(std::string_view record, long long updateLimit) {
    ReplayFindings findings;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    RecordDecoding decoded = decodeGameRecord(bytes, RecordLimits::maxUpdates);
    if (!decoded.record) {
        if (decoded.error.find(overTheLimit) != std::string::npos) {
            findings.overLimit = true;
            findings.updates = updateLimit;
        } else {
            findings.problem = decoded.error;
        }
        return findings;
    }
    const GameRecord& game = *decoded.record;
    findings.updates = static_cast<long long>(game.updates());
    findings.tamperMark = game.tampered;
    if (findings.updates > updateLimit) {
        findings.overLimit = true;
        return findings;
    }
    ScorePath path;
    ReplayOutcome outcome =
        replayGame(game, resources, [&path](Replay& replay) { path.add(replay.game()); });
    if (!outcome.played) {
        findings.problem = outcome.problem;
        return findings;
    }
    findings.score = outcome.score;
    findings.tamperMark = outcome.tampered;
    findings.fingerprint = path.finish();
    return findings;
}

}  // namespace tankrusch::portal
