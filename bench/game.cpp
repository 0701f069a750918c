// The game's own costs: one update and one render of a level-0 game in play, and a whole
// on-time frame (update, then render), each beside a copy of the 120 000-byte frame buffer.
// A frame is one background blit and a few dozen small ones, so it should cost well under
// ten such copies. Also the simulation tool's speed in ticks per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/screen.h"
#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "platform/embedded_resources.h"
#include "platform/headless/memory_display.h"
#include "platform/headless/recording_sound.h"
#include "platform/headless/virtual_clock.h"
#include "playfield/playfield.h"
#include "script.h"
#include "simulation.h"

namespace tankrusch {
namespace {

const EmbeddedResources& resources() {
    static const EmbeddedResources embedded;
    return embedded;
}

// A level-0 game with the ball launched and all 48 boxes standing. Before each measured
// step the ball is put back at the same place below the boxes, moving, so every iteration
// tests it against the whole level without ever destroying a box.
struct GameInPlay {
    GameInPlay() {
        screen.createScreen();
        playfield = std::make_unique<Playfield>(services);
        playfield->update();  // the serve's follow-up
        playfield->truck->sticky = false;
    }
    void rewindBall() {
        auto* ball = static_cast<Ball*>(playfield->balls.at(0));
        ball->stuck = false;
        ball->stepX = 1;
        ball->stepY = -1;
        ball->setPosition(150, 200, 0);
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

// The tool's whole tick: events, the controller's tick on the virtual clock, and the JSON
// line with its frame CRC (not written anywhere). The script launches every 40 ticks and
// swings the truck left and right; after game over the game simply goes on.
void BM_SimTicks(benchmark::State& state) {
    std::string script;
    for (int t = 1; t < 200000; t += 40) {
        script += std::to_string(t) + " keydown space\n" + std::to_string(t + 1) + " keyup space\n";
        const char* key = (t / 40) % 2 ? "left" : "right";
        script += std::to_string(t + 3) + " keydown " + key + "\n" + std::to_string(t + 30) +
                  " keyup " + key + "\n";
    }
    sim::ScriptResult parsed = sim::parseScript(script);
    sim::Simulation simulation(resources(), 0, parsed.events);
    std::size_t bytes = 0;
    for (auto _ : state) {
        simulation.runTick();
        bytes += simulation.report().size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimTicks)->Iterations(100000);

}  // namespace
}  // namespace tankrusch
