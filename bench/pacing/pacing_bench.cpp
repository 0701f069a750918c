// SPDX-License-Identifier: GPL-3.0-or-later
// How the controller waits for its 40 ms frames: CPU time per second of play and how late
// each tick gets going against the moment its frame was due.
//
// The game runs for ten seconds on the real clock as the main loop drives it (tick, then
// present), the ball launched every second as a player would. Lateness is measured on a clock
// that notes, in nanoseconds, the first reading of each tick at or past the frame's due
// millisecond: the moment the wait lets the frame go. Frame 0 is left out: it is due the
// moment the controller is built and always starts one tick sleep late. Beside it, the floor:
// a bare loop of absolute clock_nanosleep() to the same 40 ms deadlines, without the game,
// measured the same way. Counters: cpu_percent (of one core), late_median_us, late_p99_us,
// late_max_us, ticks, drawn (frames rendered out of ticks), timer_slack_us (how late the
// kernel may let any sleep of this thread end, on top of the wake-up itself).
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "app/game_controller.h"
#include "backends/headless/memory_display.h"
#include "backends/headless/recording_sound.h"
#include "engine/key_latch.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/steady_clock.h"
#include "resources/embedded_resources.h"

namespace tankrusch {
namespace {

using Nanoseconds = std::int64_t;

// The monotonic clock that SteadyClock reads and sleeps on, in nanoseconds.
Nanoseconds steadyNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanoseconds(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Nanoseconds cpuNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return Nanoseconds(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The program's clock, watching for the due time of one frame; it sleeps as SteadyClock does.
class WatchingClock final : public Clock {
  public:
    std::uint32_t now() override {
        Nanoseconds ns = steadyNow();
        std::int64_t ms = ns / 1'000'000;
        auto value = static_cast<std::uint32_t>(ms);
        if (watching && static_cast<std::int32_t>(value - due) >= 0) {
            std::int64_t dueMs = ms - static_cast<std::int32_t>(value - due);
            lateness.push_back(ns - dueMs * 1'000'000);
            watching = false;
        }
        return value;
    }
    void sleep(std::uint32_t milliseconds) override { real.sleep(milliseconds); }
    void sleepUntil(std::uint32_t dueTime) override { real.sleepUntil(dueTime); }

    void watchFor(std::uint32_t dueTime) {
        due = dueTime;
        watching = true;
    }

    std::vector<Nanoseconds> lateness;

  private:
    SteadyClock real;
    std::uint32_t due = 0;
    bool watching = false;
};

double percentile(std::vector<Nanoseconds> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return double(values[std::min(index, values.size() - 1)]);
}

constexpr Nanoseconds playTime = 10'000'000'000;
constexpr Nanoseconds frameTime = 40'000'000;

void report(benchmark::State& state, const std::vector<Nanoseconds>& lateness, double cpu,
            double wall) {
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["late_median_us"] = percentile(lateness, 0.5) / 1000.0;
    state.counters["late_p99_us"] = percentile(lateness, 0.99) / 1000.0;
    state.counters["late_max_us"] = percentile(lateness, 1.0) / 1000.0;
    state.counters["ticks"] = double(lateness.size());
    state.counters["timer_slack_us"] = double(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) / 1000.0;
}

void BM_PacingDeadline(benchmark::State& state) {
    EmbeddedResources resources;
    MemoryDisplay display;
    RecordingSound sound;
    Screen screen(resources, display);
    screen.createScreen();
    WatchingClock clock;
    KeyLatch keys;
    bool tamperFlag = false;

    for (auto _ : state) {
        GameController controller({clock, resources, sound, screen, keys, tamperFlag});
        clock.lateness.clear();
        int drawn = 0;
        Nanoseconds wallStart = steadyNow();
        Nanoseconds cpuStart = cpuNow();
        controller.tick();  // frame 0
        clock.lateness.clear();
        while (steadyNow() - wallStart < playTime) {
            // The frame the next tick will handle is due at startTime + 40 frameCount.
            clock.watchFor(controller.startTime +
                           GameController::frameLength *
                               static_cast<std::uint32_t>(controller.frameCount));
            if (controller.frameCount % 25 == 0) keys.keyDown(vk::space);
            if (controller.frameCount % 25 == 2) keys.keyUp(vk::space);
            controller.tick();
            screen.present();
            drawn += controller.drewLastTick ? 1 : 0;
        }
        report(state, clock.lateness, double(cpuNow() - cpuStart), double(steadyNow() - wallStart));
        state.counters["drawn"] = drawn;
    }
}
BENCHMARK(BM_PacingDeadline)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Nothing but the wake-ups: each sleep ends at the first nanosecond of a due millisecond, 40 ms
// apart, and its lateness is taken as the deadline wait's is, from the clock read on waking.
void BM_PacingBareNanosleep(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Nanoseconds> lateness;
        const Nanoseconds wallStart = steadyNow();
        const Nanoseconds cpuStart = cpuNow();
        // The first due time on a whole millisecond, as the game's are.
        Nanoseconds due = (wallStart / 1'000'000 + 1) * 1'000'000;
        while (due - wallStart < playTime) {
            due += frameTime;
            timespec t{};
            t.tv_sec = static_cast<time_t>(due / 1'000'000'000);
            t.tv_nsec = static_cast<long>(due % 1'000'000'000);
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
            }
            lateness.push_back(steadyNow() - due);
        }
        report(state, lateness, double(cpuNow() - cpuStart), double(steadyNow() - wallStart));
    }
}
BENCHMARK(BM_PacingBareNanosleep)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tankrusch
