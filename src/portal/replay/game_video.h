// SPDX-License-Identifier: GPL-3.0-or-later
// A recorded game as a video: the replay's frames at the game's 25 a second, a late tick
// showing the frame before it again, as the game's window did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "portal/service/replay_workers.h"
#include "portal/service/video_poster.h"

namespace tankrusch::portal {

inline constexpr std::uint64_t framesPerSecond = 25;  // one frame a 40 ms tick

struct VideoFacts {
    long long frames = 0;
    std::string codec;
};

// How much of the game a video shows: all of it, or only its last `lastTicks` (the end,
// where the score was reached); the ticks before are played without being drawn. While
// rendering, `keepGoing`, when given, is asked after every second of video; when it says
// no, the render stops with RenderPutOff.
struct VideoSpan {
    std::uint64_t lastTicks = 0;  // 0: the whole game
    std::function<bool()> keepGoing;
};

// Writes the game of `record` to `path` as WebM. Throws std::runtime_error when the
// record is unreadable or the file cannot be written.
VideoFacts renderGameVideo(std::string_view record, const std::string& path,
                           const VideoSpan& span = {});

// The same into memory (through a temporary file), for the portal to keep.
std::string renderGameVideo(std::string_view record, const VideoSpan& span);

// The first frame the video of `span` draws (the ticks before the first on time show
// black), as an indexed PNG. Throws std::runtime_error when the record is unreadable or
// stops before that frame.
std::string renderVideoPoster(std::string_view record, const VideoSpan& span);

// The portal's videos: the last videoSeconds of each game, and the first frame of that.
class WebmRenderer final : public VideoRenderer, public VideoPoster {
  public:
    std::string render(std::string_view record, const std::function<bool()>& keepGoing) override {
        return renderGameVideo(record, VideoSpan{videoSeconds * framesPerSecond, keepGoing});
    }
    std::string poster(std::string_view record) override {
        return renderVideoPoster(record, VideoSpan{videoSeconds * framesPerSecond, {}});
    }
};

}  // namespace tankrusch::portal
