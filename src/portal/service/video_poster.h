// SPDX-License-Identifier: GPL-3.0-or-later
// The picture a video's page shows before the video plays: the first frame the video shows
// of its game, drawn again from the game's record, as PNG.
#pragma once

#include <string>
#include <string_view>

namespace tankrusch::portal {

class VideoPoster {
  public:
    virtual ~VideoPoster() = default;
    // Throws std::runtime_error when the record is unreadable or stops before the frame.
    virtual std::string poster(std::string_view record) = 0;
};

}  // namespace tankrusch::portal
