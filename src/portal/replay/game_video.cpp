// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/replay/game_video.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "gfx/png.h"
#include "gfx/screen.h"
#include "portal/replay/webm_writer.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"

namespace tankrusch::portal {

namespace {

// Plays the game of `record`, handing `shown` each frame the video of `span` shows until it
// answers false; whether the game played to its end.
bool playShownFrames(std::string_view record, const VideoSpan& span,
                     const std::function<bool(Replay&)>& shown) {
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    RecordDecoding decoded = decodeGameRecord(bytes);
    if (!decoded.record) throw std::runtime_error("the record is unreadable: " + decoded.error);
    static const EmbeddedResources resources;
    const std::uint64_t ticks = decoded.record->ticks();
    // With 10000 ticks and lastTicks 3000 the showing starts after tick 7000. A game no longer
    // than the span starts at 0, which also keeps the unsigned subtraction from wrapping.
    const std::uint64_t first =
        span.lastTicks != 0 && ticks > span.lastTicks ? ticks - span.lastTicks : 0;
    Replay replay(*decoded.record, resources, true);
    replay.drawFrom(first);
    while (replay.runTick()) {
        // The ticks up to `first` must still run, since the later state of the game builds on
        // them; they are just not handed on.
        if (replay.ticksRun() <= first) continue;
        if (!shown(replay)) return false;
    }
    if (!replay.problem().empty())
        throw std::runtime_error("the record stops early: " + replay.problem());
    // A replay can end without naming a problem, so the count of ticks is compared with the
    // record's own as well.
    if (replay.ticksRun() != ticks) throw std::runtime_error("the record stops early");
    return true;
}

}  // namespace

VideoFacts renderGameVideo(std::string_view record, const std::string& path,
                           const VideoSpan& span) {
    WebmWriter writer(path, Screen::width, Screen::height, static_cast<int>(framesPerSecond));
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(Screen::width) * Screen::height * 3);
    VideoFacts facts;
    playShownFrames(record, span, [&](Replay& replay) {
        // frames grows only after a frame is added, so the question comes at 0, 25, 50 and so on,
        // the first time before anything is encoded.
        if (span.keepGoing && facts.frames % framesPerSecond == 0 && !span.keepGoing())
            throw RenderPutOff("the render was put off");
        // Fetched anew for each frame, so the colours are those in force at that tick.
        const Palette& palette = replay.palette();
        std::span<const std::uint8_t> frame = replay.frame();
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // The frame holds one palette index a pixel, which becomes three bytes: pixel 2 fills
            // rgb[6] to rgb[8].
            const Rgb& colour = palette[frame[i]];
            rgb[3 * i] = colour.red;
            rgb[3 * i + 1] = colour.green;
            rgb[3 * i + 2] = colour.blue;
        }
        writer.addFrame(rgb);
        ++facts.frames;
        return true;
    });
    // The encoder may still hold frames, and the writer's destructor neither drains it nor writes
    // the trailer, so this must come before the return.
    writer.finish();
    facts.codec = writer.codecName();
    return facts;
}

std::string renderVideoPoster(std::string_view record, const VideoSpan& span) {
    std::vector<std::uint8_t> png;
    bool ended = playShownFrames(record, span, [&](Replay& replay) {
        // Until a tick is on time nothing is drawn, and the video shows black.
        if (!replay.lastTickDrawn()) return true;
        png = encodePngIndexed(Screen::width, Screen::height, replay.frame(), replay.palette());
        return false;
    });
    // True means that the callback never stopped the replay, so no drawn tick turned up and png is
    // still empty.
    if (ended) throw std::runtime_error("the record shows no frame");
    return std::string(png.begin(), png.end());
}

std::string renderGameVideo(std::string_view record, const VideoSpan& span) {
    // A TMPDIR that is set but empty counts as unset.
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/tankrusch-video-XXXXXX";
    // mkstemp replaces the X's in place and creates the file, so path holds the real name from
    // here on. Only the name is needed, as the writer opens the file by itself.
    int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file for the video");
    ::close(fd);
    // Deletes the file however the function is left, also when the render throws or is put off.
    struct Removed {
        std::string path;
        ~Removed() { ::unlink(path.c_str()); }
    } removed{path};
    // Returns only after the writer has finished and closed the file, so the read below gets the
    // whole video.
    renderGameVideo(record, path, span);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream video;
    video << in.rdbuf();
    return video.str();
}

}  // namespace tankrusch::portal
