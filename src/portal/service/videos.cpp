// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/videos.h"

#include "portal/service/base64.h"

namespace tankrusch::portal {

VideoStore::VideoStore(Database& database, CompetitionService& competitions, WallClock& clock)
    : database(database), competitions(competitions), clock(clock) {}

std::optional<std::string> VideoStore::find(long long scoreId) {
    std::string text;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT data FROM score_videos WHERE score_id = :s", soci::use(scoreId),
            soci::into(text);
        return sql.got_data();
    });
    if (!found || text.empty()) return std::nullopt;
    return fromBase64(text);
}

void VideoStore::store(long long scoreId, const std::string& video) {
    std::string text = toBase64(video);
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        sql << "INSERT INTO score_videos (score_id, data, rendered_at) VALUES (:s, :d, :t)"
               " ON CONFLICT (score_id) DO NOTHING",
            soci::use(scoreId), soci::use(text), soci::use(now);
    });
}

std::optional<long long> VideoStore::nextToRender() {
    for (const Competition& competition : competitions.list()) {
        for (const Standing& standing : competitions.standings(competition.id, videoPlaces)) {
            if (!standing.verified || standing.hasVideo) continue;
            long long kept = 0;
            long long id = standing.scoreId;
            database.read([&](soci::session& sql) {
                sql << "SELECT COUNT(*) FROM score_videos WHERE score_id = :s", soci::use(id),
                    soci::into(kept);
            });
            if (kept == 0) return id;  // else it was tried and could not be made
        }
    }
    return std::nullopt;
}

}  // namespace tankrusch::portal
