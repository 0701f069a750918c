#include "platform/system_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <fstream>

namespace tankrusch {

std::int64_t HostSystemFacts::calendarSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string HostSystemFacts::processorMachine() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return names.machine;
}

std::string HostSystemFacts::executablePath() {
    std::array<char, 4096> path{};
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    // The link itself still opens the program when its target cannot be named.
    if (length <= 0) return "/proc/self/exe";
    return std::string(path.data(), static_cast<std::size_t>(length));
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
