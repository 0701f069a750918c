// SPDX-License-Identifier: GPL-3.0-or-later
// A recorded game as a video: the replay's frames at the game's 25 a second, a late tick
// showing the frame before it again, as the game's window did.
#pragma once

#include <string>
#include <string_view>

#include "portal/service/replay_workers.h"

namespace tankrusch::portal {

struct VideoFacts {
    long long frames = 0;
    std::string codec;
};

// Writes the game of `record` to `path` as WebM. Throws std::runtime_error when the
// record is unreadable or the file cannot be written.
VideoFacts renderGameVideo(std::string_view record, const std::string& path);

// The same into memory (through a temporary file), for the portal to keep.
std::string renderGameVideo(std::string_view record);

class WebmRenderer final : public VideoRenderer {
  public:
    std::string render(std::string_view record) override { return renderGameVideo(record); }
};

}  // namespace tankrusch::portal
