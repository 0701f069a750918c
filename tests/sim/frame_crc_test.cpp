// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of recorded games, pinned: every frame drawn while a script is replayed is fed
// into one CRC-32, once with the game's own art (sprites with transparent pixels, the real
// background) and once with the flat test art. Faster drawing or presenting must leave these
// exactly as they are. Should the art itself be regenerated on purpose, the game-art value
// changes with it and is recorded again from a build whose drawing code is unchanged.
#include <gtest/gtest.h>

#include <string>

#include "base/crc32.h"
#include "resources/embedded_resources.h"
#include "sim_run.h"

namespace tankrusch {
namespace {

struct PinnedGame {
    const char* name;
    const char* script;  // file in tests/sim/scripts
    int ticks;
    bool gameArt;  // the program's embedded art, else the flat test art
    std::uint32_t framesCrc;
    int framesDrawn;
};

std::uint32_t drawnFramesCrc(const Resources& resources, const std::string& script, int ticks,
                             int& drawn) {
    sim::ScriptResult parsed = sim::parseScript(script);
    EXPECT_EQ(parsed.error, "");
    sim::Simulation simulation(resources, 0, parsed.events);
    Crc32 frames;
    drawn = 0;
    for (int k = 0; k < ticks; ++k) {
        simulation.runTick();
        if (!simulation.controller->drewLastTick) continue;
        frames.add(simulation.frame());
        ++drawn;
    }
    return frames.value();
}

void PrintTo(const PinnedGame& game, std::ostream* out) {
    *out << game.name;
}

class RecordedFrames : public ::testing::TestWithParam<PinnedGame> {};

TEST_P(RecordedFrames, AreDrawnExactlyAsBefore) {
    const PinnedGame& game = GetParam();
    static const EmbeddedResources embedded;
    const MemoryResources flat = testing::gameResources();
    const Resources& resources = game.gameArt ? static_cast<const Resources&>(embedded) : flat;
    int drawn = 0;
    std::uint32_t crc =
        drawnFramesCrc(resources, testing::readScriptFile(game.script), game.ticks, drawn);
    EXPECT_EQ(drawn, game.framesDrawn);
    EXPECT_EQ(crc, game.framesCrc) << std::hex << "got 0x" << crc;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RecordedFrames,
                         ::testing::Values(PinnedGame{"LevelCompleteGameArt", "level-complete.txt",
                                                      2000, true, 0xe4d54c24u, 1999},
                                           PinnedGame{"LevelCompleteTestArt", "level-complete.txt",
                                                      2000, false, 0xc0b5e340u, 1999}),
                         [](const ::testing::TestParamInfo<PinnedGame>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace tankrusch
