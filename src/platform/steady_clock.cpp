#include "platform/steady_clock.h"

#include <chrono>
#include <thread>

namespace tankrusch {

std::uint32_t SteadyClock::now() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Truncation to 32 bits is the wrap-around the callers expect.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void SteadyClock::sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SteadyClock::relax() {}

}  // namespace tankrusch
