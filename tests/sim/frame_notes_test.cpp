// SPDX-License-Identifier: GPL-3.0-or-later
// What the drawing tells the display about each frame: over a recorded game (play, a level
// completed, a restart with F1 a while later), every index that differs from the frame shown
// before lies inside the rectangles given with the frame, with the game's art and the test art.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/embedded_resources.h"
#include "sim_run.h"

namespace tankrusch {
namespace {

bool noted(const FrameChanges& changes, int x, int y) {
    if (changes.isEverywhere()) return true;
    for (const FrameRect& r : changes.rects())
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

TEST(FrameNotes, CoverEveryIndexThatChanged) {
    static const EmbeddedResources embedded;
    const MemoryResources flat = testing::gameResources();
    const std::string script = testing::readScriptFile("level-complete.txt") + "2200 f1\n";
    for (const Resources* resources :
         {static_cast<const Resources*>(&embedded), static_cast<const Resources*>(&flat)}) {
        SCOPED_TRACE(resources == &flat ? "test art" : "game art");
        sim::Simulation simulation(*resources, 0, sim::parseScript(script).events);
        std::vector<std::uint8_t> shown(Screen::frameBytes, 0);
        int frames = 0, withRects = 0, unchanged = 0;
        for (int k = 0; k < 2400; ++k) {
            const int before = simulation.display.frameCount;
            simulation.runTick();
            simulation.screen.present();  // as the main loop does after every tick
            if (simulation.display.frameCount == before) continue;
            const std::vector<std::uint8_t>& frame = simulation.display.frame;
            const FrameChanges& changes = simulation.display.changes;
            ++frames;
            if (!changes.isEverywhere()) ++withRects;
            if (changes.isEmpty()) ++unchanged;
            for (int i = 0; i < Screen::frameBytes; ++i) {
                if (frame[i] == shown[i]) continue;
                const int x = i % Screen::width, y = i / Screen::width;
                ASSERT_TRUE(noted(changes, x, y))
                    << "tick " << k << ": index at " << x << "," << y << " changed unnoted";
            }
            shown = frame;
        }
        EXPECT_GT(frames, 2300);
        // Only the frames that nothing drew (the first of a game, late ones) say "anywhere".
        EXPECT_GT(withRects, frames - 10);
        EXPECT_GT(unchanged, 0) << "frames that changed nothing say so";
    }
}

}  // namespace
}  // namespace tankrusch
