// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/videos.h"

#include <algorithm>

#include "portal/store/blob_column.h"

namespace tankrusch::portal {

namespace {

// How long an idle look trusts an unchanged list version: a replay that verifies a score
// already listed changes no list, and an account's render budget returns with the hour.
constexpr long long quietSeconds = 60;

long long listVersion(soci::session& sql) {
    long long version = 0;
    sql << "SELECT version FROM list_version", soci::into(version);
    return version;
}

}  // namespace

VideoStore::VideoStore(Database& database, CompetitionService& competitions, WallClock& clock)
    : database(database), competitions(competitions), clock(clock) {}

// A row of size 0 counts as no video here, though nextToRender still takes it as a score already
// tried.
std::optional<long long> VideoStore::size(long long scoreId) {
    long long bytes = 0;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT size FROM score_videos WHERE score_id = :s", soci::use(scoreId),
            soci::into(bytes);
        return sql.got_data();
    });
    if (!found || bytes <= 0) return std::nullopt;
    return bytes;
}

std::optional<std::string> VideoStore::piece(long long scoreId, long long offset, long long count) {
    Engine engine = database.engine();
    long long from = offset + 1;  // SQL counts from 1
    std::string text;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT " + blobPiece(engine, "data", "f", "n") +
                   " FROM score_videos WHERE score_id = :s",
            soci::use(from), soci::use(count), soci::use(scoreId), soci::into(text);
        return sql.got_data();
    });
    if (!found) return std::nullopt;
    // The piece is read and converted for the same engine, since both the SQL expression and the
    // form of its result depend on it.
    return blobResult(engine, std::move(text));
}

void VideoStore::store(long long scoreId, const std::string& video) {
    Engine engine = database.engine();
    std::string argument = blobArgument(engine, video);
    long long bytes = static_cast<long long>(video.size());
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        // The first video stored for a score stays: a second call for the same score changes
        // nothing and raises no error.
        sql << "INSERT INTO score_videos (score_id, size, rendered_at, data) VALUES (:s, :n, :t, " +
                   blobParameter(engine, "d") + ") ON CONFLICT (score_id) DO NOTHING",
            soci::use(scoreId), soci::use(bytes), soci::use(now), soci::use(argument);
    });
}

std::optional<VideoJob> VideoStore::nextToRender(
    const std::function<bool(long long accountId)>& mayRender) {
    std::lock_guard<std::mutex> one(lock);
    // Read before the standings, so a change during the walk gives a different version next time
    // and is not slept through.
    long long version = database.read([](soci::session& sql) { return listVersion(sql); });
    long long now = clock.now();
    // With quietSince at 1000 and the version unchanged, a call at 1059 returns at once and one at
    // 1060 looks again.
    if (version == quietVersion && now - quietSince < quietSeconds) return std::nullopt;
    std::vector<long long> kept;
    std::optional<VideoJob> next;
    for (const Competition& competition : competitions.list()) {
        for (const Standing& standing : competitions.standings(competition.id, videoPlaces)) {
            // Noted before any test, and the walk goes on after a job is found. Otherwise
            // deleteSuperseded would take the videos of the remaining standings for superseded
            // ones.
            kept.push_back(standing.scoreId);
            if (next || !standing.verified || standing.hasVideo) continue;
            long long tried = 0;
            long long id = standing.scoreId;
            database.read([&](soci::session& sql) {
                sql << "SELECT COUNT(*) FROM score_videos WHERE score_id = :s", soci::use(id),
                    soci::into(tried);
            });
            // A score tried before could not be made; an account over its budget waits.
            if (tried == 0 && mayRender(standing.accountId))
                next = VideoJob{standing.scoreId, standing.accountId};
        }
    }
    deleteSuperseded(kept);
    // Only a look that found nothing starts the quiet time. After a job the next call looks again
    // at once, and it can hand out the same score until store has written its row.
    if (!next) {
        quietVersion = version;
        quietSince = now;
    }
    return next;
}

// Deletes the videos of scores missing from `kept`, which must therefore cover the standings of
// every competition; an empty list would clear the table.
void VideoStore::deleteSuperseded(const std::vector<long long>& kept) {
    std::vector<long long> stored;
    database.read([&](soci::session& sql) {
        stored.clear();
        long long id = 0;
        soci::statement each = (sql.prepare << "SELECT score_id FROM score_videos", soci::into(id));
        each.execute();
        while (each.fetch()) stored.push_back(id);
    });
    std::vector<long long> gone;
    for (long long id : stored) {
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) gone.push_back(id);
    }
    // Spares the database a write when nothing is superseded.
    if (gone.empty()) return;
    database.write([&](soci::session& sql) {
        for (long long id : gone)
            sql << "DELETE FROM score_videos WHERE score_id = :s", soci::use(id);
    });
}

}  // namespace tankrusch::portal
