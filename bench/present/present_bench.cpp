// SPDX-License-Identifier: GPL-3.0-or-later
// present() through the Qt backend: the frame's indices into the window's pixels (the game
// view's picture and a repaint of what changed), on the offscreen platform, beside a memcpy of
// the window's pixel bytes (400 s by 300 s pixels of 4 bytes at device pixel ratio s).
//
// Four kinds of frame: every pixel changed (two frames of the game that differ everywhere,
// alternately), the same without a run of eight equal indices anywhere (noise: the converter's
// worst case, as it fills such runs at once), frames of a recorded game in play (what a player's
// machine does), and the same frame again (neither converted nor repainted). Each ratio runs in a
// child process of its own, as Qt takes the scale factor once, when the application starts.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu.h"
#include "backends/qt/qt_game_window.h"
#include "resources/embedded_resources.h"
#include "simulation.h"

namespace tankrusch {
namespace {

using Frame = std::vector<std::uint8_t>;

// The frames drawn in the first ticks of the recorded game, on the game's own art.
std::vector<Frame> recordedFrames(const Resources& resources, int ticks) {
    std::ifstream in(TANKRUSCH_RECORDED_GAME);
    std::ostringstream text;
    text << in.rdbuf();
    sim::Simulation simulation(resources, 0, sim::parseScript(text.str()).events);
    std::vector<Frame> frames;
    for (int k = 0; k < ticks; ++k) {
        simulation.runTick();
        if (simulation.controller->drewLastTick)
            frames.emplace_back(simulation.frame().begin(), simulation.frame().end());
    }
    return frames;
}

struct Backend {
    explicit Backend(const EmbeddedResources& resources) : window(resources, mainMenu()) {
        window.open();
        QApplication::processEvents();
        Palette palette{};
        for (int i = 0; i < 256; ++i)
            palette[i] = Rgb{std::uint8_t(i), std::uint8_t(i * 3), std::uint8_t(255 - i)};
        window.view().usePalette(palette);
    }
    // What the main loop's paint pass does with a frame once the tick has drawn it.
    void present(const Frame& frame) {
        window.beginPaint();
        window.view().showFrame(frame);
        window.endPaint();
    }
    QtGameWindow window;
};

void presentFrames(benchmark::State& state, Backend& backend, const std::vector<Frame>& frames) {
    std::size_t next = 0;
    for (auto _ : state) {
        backend.present(frames[next]);
        next = next + 1 == frames.size() ? 0 : next + 1;
    }
}

void memcpyWindowBytes(benchmark::State& state, int scale) {
    const std::size_t bytes = std::size_t(displayWidth) * displayHeight * 4 * scale * scale;
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

int runAtScale(int scale, int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    EmbeddedResources resources;
    Backend backend(resources);
    const int ratio = int(backend.window.view().devicePixelRatioF());

    Frame a = recordedFrames(resources, 2).back(), b = a;
    for (std::uint8_t& index : b) index = std::uint8_t(index + 1);
    const std::vector<Frame> everyPixel = {a, b};
    Frame noiseA(a.size()), noiseB(a.size());
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        noiseA[i] = std::uint8_t(seed >> 24);
        noiseB[i] = std::uint8_t(noiseA[i] + 1);
    }
    const std::vector<Frame> noise = {noiseA, noiseB};
    const std::vector<Frame> game = recordedFrames(resources, 400);
    const std::vector<Frame> same = {a};

    const std::string suffix = "/scale:" + std::to_string(ratio);
    benchmark::RegisterBenchmark(("BM_MemcpyWindowBytes" + suffix).c_str(), memcpyWindowBytes,
                                 ratio);
    benchmark::RegisterBenchmark(("BM_PresentEveryPixelChanged" + suffix).c_str(), presentFrames,
                                 std::ref(backend), everyPixel);
    benchmark::RegisterBenchmark(("BM_PresentNoise" + suffix).c_str(), presentFrames,
                                 std::ref(backend), noise);
    benchmark::RegisterBenchmark(("BM_PresentRecordedGame" + suffix).c_str(), presentFrames,
                                 std::ref(backend), game);
    benchmark::RegisterBenchmark(("BM_PresentSameFrame" + suffix).c_str(), presentFrames,
                                 std::ref(backend), same);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace
}  // namespace tankrusch

int main(int argc, char** argv) {
    int failures = 0;
    for (int scale : {1, 2, 3}) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) std::_Exit(tankrusch::runAtScale(scale, argc, argv));
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
