// SPDX-License-Identifier: GPL-3.0-or-later
// The one headless game of the tests: resources of the real sizes in plain colours, the
// headless twins of the platform services, a screen whose frame buffer exists, and the run
// state the main loop would own. ControlledGame adds a real controller on top, for the
// dialog procedures to act on.
#pragma once

#include <cstdint>
#include <vector>

#include "app/game_controller.h"
#include "app/run_state.h"
#include "backends/headless/memory_display.h"
#include "backends/headless/memory_resources.h"
#include "backends/headless/recording_sound.h"
#include "backends/headless/virtual_clock.h"
#include "engine/game_services.h"
#include "engine/resource_ids.h"
#include "gfx/bitmap.h"
#include "gfx/image.h"
#include "gfx/rle.h"
#include "gfx/screen.h"

namespace tankrusch::testing {

// The colour each fixture image is filled with, so that drawings can be told apart.
namespace colour {
inline constexpr std::uint8_t background = 1;
inline constexpr std::uint8_t truck = 2;
inline constexpr std::uint8_t ball = 3;
inline constexpr std::uint8_t lifeIcon = 4;
inline constexpr std::uint8_t splash = 5;
inline constexpr std::uint8_t jug = 6;
inline constexpr std::uint8_t dropBase = 10;   // + drop kind
inline constexpr std::uint8_t boxBase = 20;    // + box kind
inline constexpr std::uint8_t digitBase = 50;  // + digit
}  // namespace colour

inline std::vector<std::uint8_t> solidRle(int width, int height, std::uint8_t fill) {
    Image image(width, height);
    image.fillRect(0, 0, width, height, fill);
    return encodeRle(image);
}

// Every picture of the game at its real size, and the palette bitmap.
inline MemoryResources gameResources() {
    MemoryResources r;
    auto rle = [&r](int id, int w, int h, std::uint8_t c) {
        r.add(ResourceType::rcData, id, solidRle(w, h, c));
    };
    rle(res::background, 400, 300, colour::background);
    rle(res::truck, 73, 22, colour::truck);
    rle(res::ball, 6, 6, colour::ball);
    rle(res::lifeIcon, 9, 8, colour::lifeIcon);
    rle(res::splash, 20, 8, colour::splash);
    rle(res::jug, 35, 59, colour::jug);
    const int drops[] = {res::whiteDrop, res::redDrop, res::blueDrop, res::yellowDrop,
                         res::greenDrop};
    for (int k = 0; k < 5; ++k) rle(drops[k], 7, 18, colour::dropBase + k);
    const int boxes[] = {res::redBox, res::greenBox, res::blueBox, res::yellowBox, res::greyBox};
    for (int k = 0; k < 5; ++k) rle(boxes[k], 32, 18, colour::boxBase + k);
    for (int d = 0; d < 10; ++d) rle(res::digit0 + d, 10, 12, colour::digitBase + d);

    std::vector<Rgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
    r.add(ResourceType::bitmap, paletteBitmapId, encodeBitmap8(1, 1, {0}, colours));
    return r;
}

struct HeadlessGame {
    explicit HeadlessGame(std::uint32_t clockStart = 0) : clock(clockStart) {
        screen.createScreen();
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    std::uint8_t pixel(int x, int y) { return screen.frameBuffer()[y * Screen::width + x]; }

    VirtualClock clock;
    MemoryResources resources = gameResources();
    RecordingSound sound;
    MemoryDisplay display;
    Screen screen{resources, display};
    RunState run;
    GameServices services{clock, resources, sound, screen, run.keyLatch, run.tamperFlag};
};

struct ControlledGame : HeadlessGame {
    explicit ControlledGame(std::uint32_t clockStart = 0) : HeadlessGame(clockStart) {}

    GameController controller{services};
};

}  // namespace tankrusch::testing
