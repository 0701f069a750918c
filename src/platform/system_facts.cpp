// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace tankrusch {

std::int64_t HostSystemFacts::monotonicSeconds() {
    // The monotonic clock, not the calendar: a calendar stepped back while the speed count
    // runs would keep its busy loop waiting until the calendar caught up again.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec);
}

std::string HostSystemFacts::processorMachine() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.machine;
}

std::string HostSystemFacts::executablePath() {
    std::array<char, 4096> path{};
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    std::string target(path.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    // The link itself still opens the running program when its file cannot be named (or was
    // replaced since it started).
    std::error_code error;
    if (target.empty() || !std::filesystem::is_regular_file(target, error)) return "/proc/self/exe";
    return target;
}

bool HostSystemFacts::readFile(const std::string& path,
                               const std::function<void(std::span<const std::uint8_t>)>& chunk) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::array<char, 65536> buffer;
    while (file) {
        file.read(buffer.data(), buffer.size());
        std::streamsize got = file.gcount();
        if (got <= 0) break;
        chunk(
            {reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(got)});
    }
    return true;
}

}  // namespace tankrusch
