// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's player of a listed game: the record the portal keeps, played through the
// game's own rules by the replay, on the page's canvas at 1x, 2x or 4x, paused, or from any
// tick (the replay runs from the start to it, as a record can only be played forwards).
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "backends/web/web_clock.h"
#include "backends/web/web_display.h"
#include "backends/web/web_fetch.h"
#include "backends/web/web_sound_player.h"
#include "platform/display.h"
#include "protocol/game_record.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"

namespace {

using namespace tankrusch;

constexpr std::uint32_t frameLength = 40;  // ms of a tick at 1x, as the game's schedule

// clang-format off
// The address of the record, as the page names it, in memory the caller frees.
EM_JS(char*, recordAddress, (), {
    const address = Module.tankruschRecordAddress || "";
    const size = lengthBytesUTF8(address) + 1;
    const memory = _malloc(size);
    stringToUTF8(address, memory, size);
    return memory;
});

// What the page's controls ask: the speed (0 while paused) and a tick to go to (-1: none).
EM_JS(int, wantedSpeed, (), { return Module.tankruschWatch ? Module.tankruschWatch.speed() : 1; });
EM_JS(int, wantedTick, (), { return Module.tankruschWatch ? Module.tankruschWatch.takeSeek() : -1; });
EM_JS(void, showProgress, (int tick, int ticks, int failed), {
    if (Module.tankruschWatch) Module.tankruschWatch.progress(tick, ticks, failed !== 0);
});
// clang-format on

// A replay from the start, run on to `tick` without drawing on the canvas.
std::unique_ptr<Replay> replayTo(const GameRecord& record, const Resources& resources,
                                 std::uint64_t tick) {
    auto replay = std::make_unique<Replay>(record, resources, true);
    while (replay->ticksRun() < tick && replay->runTick()) {
    }
    return replay;
}

}  // namespace

int main() {
    EmbeddedResources resources;
    WebClock clock;
    WebDisplay display;
    Display& canvas = display;  // its whole-frame showFrame()
    WebSoundPlayer sound(resources);

    char* address = recordAddress();
    const std::optional<std::vector<std::uint8_t>> file = fetchBytes(address);
    std::free(address);
    const RecordDecoding decoded =
        file ? decodeGameRecord(*file) : RecordDecoding{std::nullopt, "no record"};
    if (!decoded.record) {
        showProgress(0, 0, 1);
        return 1;
    }
    const GameRecord& record = *decoded.record;
    const auto ticks = static_cast<int>(record.ticks());

    std::unique_ptr<Replay> replay = replayTo(record, resources, 0);
    std::uint32_t due = clock.now();
    for (;;) {
        const int seek = wantedTick();
        if (seek >= 0) {
            replay = replayTo(record, resources, static_cast<std::uint64_t>(seek));
            display.usePalette(replay->palette());
            canvas.showFrame(replay->frame());
            due = clock.now();
        }
        const int speed = wantedSpeed();
        if (speed > 0 && replay->runTick()) {
            if (replay->ticksRun() == 1) display.usePalette(replay->palette());
            if (replay->lastTickDrawn()) canvas.showFrame(replay->frame());
            for (int id : replay->lastSounds()) sound.play(id);
            due += frameLength / static_cast<std::uint32_t>(speed);
            // Behind by more than a second (a hidden tab): go on from now, not in a rush.
            if (static_cast<std::int32_t>(clock.now() - due) > 1000) due = clock.now();
        } else {
            due = clock.now() + frameLength;
        }
        showProgress(static_cast<int>(replay->ticksRun()), ticks,
                     replay->problem().empty() ? 0 : 1);
        clock.sleepUntil(due);
    }
}
