// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/steady_clock.h"

#include <time.h>

#include <cerrno>
#include <cstdint>

namespace tankrusch {

namespace {

constexpr std::int64_t nanosecondsPerMillisecond = 1'000'000;
constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

std::int64_t monotonicNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * nanosecondsPerSecond + t.tv_nsec;
}

// Sleeps until the monotonic clock reaches `deadline`; a signal only resumes the sleep.
void sleepToDeadline(std::int64_t deadline) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(deadline / nanosecondsPerSecond);
    t.tv_nsec = static_cast<long>(deadline % nanosecondsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

}  // namespace

std::uint32_t SteadyClock::now() {
    // Truncation to 32 bits is the wrap-around the callers expect.
    return static_cast<std::uint32_t>(monotonicNanoseconds() / nanosecondsPerMillisecond);
}

void SteadyClock::sleep(std::uint32_t milliseconds) {
    sleepToDeadline(monotonicNanoseconds() + milliseconds * nanosecondsPerMillisecond);
}

void SteadyClock::sleepUntil(std::uint32_t due) {
    const std::int64_t millisecond = monotonicNanoseconds() / nanosecondsPerMillisecond;
    // The distance on the wrapping 32-bit clock: positive while due is still ahead.
    const auto ahead = static_cast<std::int32_t>(due - static_cast<std::uint32_t>(millisecond));
    if (ahead <= 0) return;
    // The first nanosecond of the due millisecond: now() reads due from there on.
    sleepToDeadline((millisecond + ahead) * nanosecondsPerMillisecond);
}

}  // namespace tankrusch
