// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own costs: one update and one render of a level-0 game in play, and a whole
// on-time frame (update, then render), each beside a copy of the 120 000-byte frame buffer.
// A frame is one background blit and a few dozen small ones, so it should cost well under
// ten such copies. How both grow with the balls in play and the boxes standing. Also the
// simulation tool's speed in ticks per second, on a recorded game that stays in play.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/memory_display.h"
#include "backends/headless/recording_sound.h"
#include "backends/headless/virtual_clock.h"
#include "gfx/screen.h"
#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "playfield/playfield.h"
#include "resources/embedded_resources.h"
#include "script.h"
#include "simulation.h"

namespace tankrusch {
namespace {

const EmbeddedResources& resources() {
    static const EmbeddedResources embedded;
    return embedded;
}

// A level-0 game with its ball (or as many as asked) launched and all 48 boxes standing, or
// only one far off the field (a field without boxes is a completed level, which update() at
// once replaces by the next). Before each measured step every ball is put back at its own
// place below the boxes, moving, so every iteration tests each ball against every box without
// ever destroying one. The first ball's place and the truck's alternate between two, so that
// every frame differs from the last where they are, as in play: a frame is drawn only where
// it changed.
struct GameInPlay {
    explicit GameInPlay(int ballCount = 1, bool allBoxes = true) {
        screen.createScreen();
        playfield = std::make_unique<Playfield>(services);
        playfield->update();  // the serve's follow-up
        playfield->truck->sticky = false;
        for (int i = 1; i < ballCount; ++i)
            playfield->registerSprite(
                ballRole,
                std::make_unique<Ball>(&playfield->ballImage, &playfield->screenImage, 1, -1));
        if (!allBoxes) {
            for (std::int32_t i = 1; i < playfield->milkBoxes.count(); ++i)
                playfield->milkBoxes.at(i)->dead = true;
            playfield->milkBoxes.at(0)->setPosition(-1000, -1000, 0);
            rewindBall();
            playfield->update();  // drops and deletes the dead boxes
        }
    }
    void rewindBall() {
        // Walked with the list's own cursor (at(i) would make this loop quadratic); update()
        // rewinds the list itself.
        ObjectList& balls = playfield->balls;
        balls.rewind();
        int i = 0;
        for (Sprite* sprite = balls.next(); sprite; sprite = balls.next(), ++i) {
            auto* ball = static_cast<Ball*>(sprite);
            ball->stuck = false;
            ball->stepX = i % 2 ? -1 : 1;
            ball->stepY = -1;
            ball->setPosition(i == 0 ? 150 + 9 * flip : 20 + (i * 47) % 270,
                              i == 0 ? 200 : 200 + (i * 7) % 40, 0);
        }
        playfield->truck->setPosition(150 + 5 * flip, playfield->truck->position.y, 0);
        flip = 1 - flip;
        sound.started.clear();
    }

    VirtualClock clock;
    RecordingSound sound;
    MemoryDisplay display;
    Screen screen{resources(), display};
    KeyLatch keys;
    bool tamperFlag = false;
    GameServices services{clock, resources(), sound, screen, keys, tamperFlag};
    std::unique_ptr<Playfield> playfield;
    int flip = 0;
};

void BM_Memcpy120000(benchmark::State& state) {
    std::vector<std::uint8_t> from(Screen::frameBytes, 7), to(Screen::frameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy120000);

void BM_Update(benchmark::State& state) {
    GameInPlay game;
    for (auto _ : state) {
        game.rewindBall();
        game.playfield->update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Update);

void BM_Render(benchmark::State& state) {
    GameInPlay game;
    for (auto _ : state) {
        game.rewindBall();
        game.playfield->render();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Render);

void BM_WholeFrame(benchmark::State& state) {
    GameInPlay game;
    for (auto _ : state) {
        game.rewindBall();
        game.playfield->update();
        game.playfield->render();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WholeFrame);

// One update, and one on-time frame (update, then render), as the balls and boxes grow: every
// ball's step tests it against every box, and every sprite is drawn.
void BM_UpdateGrowth(benchmark::State& state) {
    GameInPlay game(static_cast<int>(state.range(0)), state.range(1) == 48);
    for (auto _ : state) {
        game.rewindBall();
        game.playfield->update();
        benchmark::ClobberMemory();
    }
    // What was measured: no ball lost, no box destroyed.
    state.counters["balls"] = game.playfield->balls.count();
    state.counters["boxes"] = game.playfield->milkBoxes.count();
}
BENCHMARK(BM_UpdateGrowth)->ArgNames({"balls", "boxes"})->ArgsProduct({{1, 10, 100}, {1, 48}});

void BM_FrameGrowth(benchmark::State& state) {
    GameInPlay game(static_cast<int>(state.range(0)), state.range(1) == 48);
    for (auto _ : state) {
        game.rewindBall();
        game.playfield->update();
        game.playfield->render();
        benchmark::ClobberMemory();
    }
    // What was measured: no ball lost, no box destroyed.
    state.counters["balls"] = game.playfield->balls.count();
    state.counters["boxes"] = game.playfield->milkBoxes.count();
}
BENCHMARK(BM_FrameGrowth)->ArgNames({"balls", "boxes"})->ArgsProduct({{1, 10, 100}, {1, 48}});

// The tool's whole tick: events, the controller's tick on the virtual clock, and the JSON
// line with its frame CRC (not written anywhere), over a recorded game of level 0 (boxes hit,
// drops caught) that stays in play; it starts again from its beginning before it would
// complete the level. The restarts are not timed.
void BM_SimTicksInPlay(benchmark::State& state) {
    std::ifstream in(TANKRUSCH_RECORDED_GAME);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<sim::ScriptEvent> events = sim::parseScript(text.str()).events;
    constexpr std::uint64_t inPlay = 1700;  // the level is completed near tick 1747
    auto simulation = std::make_unique<sim::Simulation>(resources(), 0, events);
    std::size_t bytes = 0;
    // How much of each drawn frame is drawn again: where it changed, or all of it.
    double redrawn = 0;
    std::int64_t drawn = 0;
    for (auto _ : state) {
        if (simulation->ticksRun() == inPlay) {
            state.PauseTiming();
            simulation = std::make_unique<sim::Simulation>(resources(), 0, events);
            state.ResumeTiming();
        }
        simulation->runTick();
        bytes += simulation->report().size();
        if (const Playfield* game = simulation->controller->playfield.get();
            game && simulation->controller->drewLastTick) {
            const FrameRedraw& redraw = game->frameRedraw;
            std::int64_t area = redraw.wasWhole() ? Screen::frameBytes : 0;
            if (!redraw.wasWhole())
                for (const FrameRect& r : redraw.changedAreas()) area += r.width * r.height;
            redrawn += static_cast<double>(area) / Screen::frameBytes;
            ++drawn;
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
    state.counters["redrawnShare"] = drawn ? redrawn / static_cast<double>(drawn) : 0;
}
BENCHMARK(BM_SimTicksInPlay)->Iterations(20000);

}  // namespace
}  // namespace tankrusch
