// SPDX-License-Identifier: GPL-3.0-or-later
// Videos of replayed games: the best score of each account among the ten best of a
// competition gets one, rendered once from its verified record and kept for the list's
// "Se spelet" links; a video whose score left every competition's ten best is deleted.
//
// The bytes are read only in pieces, by piece(); everything else asks for the size.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "portal/service/competitions.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

// How many of a competition's best get a video.
inline constexpr int videoPlaces = 10;
// How much of a game its video shows: the end, where the score was reached (the video page
// says "tre minuter").
inline constexpr std::uint64_t videoSeconds = 180;

struct VideoJob {
    long long scoreId = 0;
    long long accountId = 0;
};

class VideoStore {
  public:
    VideoStore(Database& database, CompetitionService& competitions, WallClock& clock);

    // The length in bytes of a score's video; nothing when there is none, or it could not
    // be made.
    std::optional<long long> size(long long scoreId);
    // Up to `count` bytes of the video from byte `offset`; nothing when the video is gone.
    std::optional<std::string> piece(long long scoreId, long long offset, long long count);
    // The first video of a score stays; an empty one marks a video that could not be made.
    void store(long long scoreId, const std::string& video);
    // An account's best among the ten best of a competition, verified by replay, without
    // its video yet, whose account `mayRender` allows; nothing when there is none. Deletes
    // the videos of scores no longer among any competition's ten best. Looks at the
    // standings again only when the lists changed or a while has passed, so an idle portal
    // does not.
    std::optional<VideoJob> nextToRender(const std::function<bool(long long accountId)>& mayRender);

  private:
    void deleteSuperseded(const std::vector<long long>& kept);

    Database& database;
    CompetitionService& competitions;
    WallClock& clock;
    std::mutex lock;
    // The lists' version and the time of the last look that found nothing to do.
    long long quietVersion = -1;
    long long quietSince = 0;
};

}  // namespace tankrusch::portal
