// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_system_facts.h"

#include <emscripten.h>

#include <cstdlib>

#include "web_fetch.h"

namespace tankrusch {

namespace {

// The page's monotonic clock: a step of the wall clock does not move it.
// clang-format off
EM_JS(double, monotonicMilliseconds, (), { return performance.now(); });
// clang-format on

// The address of the running .wasm, in memory the caller frees.
// clang-format off
EM_JS(char*, wasmAddress, (), {
    const address = locateFile("tankrusch-web.wasm", "");
    const size = lengthBytesUTF8(address) + 1;
    const memory = _malloc(size);
    stringToUTF8(address, memory, size);
    return memory;
});
// clang-format on

}  // namespace

std::int64_t WebSystemFacts::monotonicSeconds() {
    return static_cast<std::int64_t>(monotonicMilliseconds() / 1000.0);
}

std::string WebSystemFacts::executablePath() {
    char* raw = wasmAddress();
    std::string address = raw;
    std::free(raw);
    return address;
}

bool WebSystemFacts::readFile(const std::string& path,
                              const std::function<void(std::span<const std::uint8_t>)>& chunk) {
    const std::optional<std::vector<std::uint8_t>> bytes = fetchBytes(path);
    if (!bytes) return false;
    chunk(*bytes);
    return true;
}

}  // namespace tankrusch
