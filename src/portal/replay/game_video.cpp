// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/replay/game_video.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "gfx/screen.h"
#include "portal/replay/webm_writer.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"

namespace tankrusch::portal {

namespace {

// Plays a recorded game again and writes each frame the replay hands over to a WebM file. The
// second overload wraps the first: it lends it a temporary file and returns the contents. An
// unreadable record, or one that stops early, ends in an exception.
constexpr int framesPerSecond = 25;  // one frame a 40 ms tick

}  // namespace

VideoFacts renderGameVideo(std::string_view record, const std::string& path) {
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    RecordDecoding decoded = decodeGameRecord(bytes);
    if (!decoded.record) throw std::runtime_error("the record is unreadable: " + decoded.error);
    // Built at the first call and shared by all later ones.
    static const EmbeddedResources resources;
    WebmWriter writer(path, Screen::width, Screen::height, framesPerSecond);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(Screen::width) * Screen::height * 3);
    VideoFacts facts;
    tankrusch::ReplayOutcome outcome = replayGame(
        *decoded.record, resources,
        [&](Replay& replay) {
            const Palette& palette = replay.palette();
            std::span<const std::uint8_t> frame = replay.frame();
            for (std::size_t i = 0; i < frame.size(); ++i) {
                // A frame holds one palette index a pixel: pixel 2 fills rgb[6] to rgb[8].
                const Rgb& colour = palette[frame[i]];
                rgb[3 * i] = colour.red;
                rgb[3 * i + 1] = colour.green;
                rgb[3 * i + 2] = colour.blue;
            }
            writer.addFrame(rgb);
            ++facts.frames;
        },
        true);
    // Comes before the outcome is checked, so the file is finished even when the record stops
    // early.
    writer.finish();
    if (!outcome.played) throw std::runtime_error("the record stops early: " + outcome.problem);
    facts.codec = writer.codecName();
    return facts;
}

std::string renderGameVideo(std::string_view record) {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkstemp replaces the X's in `path` itself, which afterwards
    // holds the real name.
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/tankrusch-video-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file for the video");
    ::close(fd);
    // Removes the file on every way out, a throw while rendering included. Declared before `in`,
    // it is destroyed after that stream has closed.
    struct Removed {
        std::string path;
        ~Removed() { ::unlink(path.c_str()); }
    } removed{path};
    renderGameVideo(record, path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream video;
    video << in.rdbuf();
    return video.str();
}

}  // namespace tankrusch::portal
