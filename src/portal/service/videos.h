// SPDX-License-Identifier: GPL-3.0-or-later
// Videos of replayed games: the ten best of each competition are rendered once, from their
// verified records, and kept for the list's "Se spelet" links.
#pragma once

#include <optional>
#include <string>

#include "portal/service/competitions.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

// How many of a competition's best get a video.
inline constexpr int videoPlaces = 10;

class VideoStore {
  public:
    VideoStore(Database& database, CompetitionService& competitions, WallClock& clock);

    // Nothing when there is none, or it could not be made.
    std::optional<std::string> find(long long scoreId);
    // The first video of a score stays; an empty one marks a video that could not be made.
    void store(long long scoreId, const std::string& video);
    // A score among the ten best of a competition, verified by replay, without its video
    // yet; nothing when every one has its video.
    std::optional<long long> nextToRender();

  private:
    Database& database;
    CompetitionService& competitions;
    WallClock& clock;
};

}  // namespace tankrusch::portal
