// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_system_facts.h"

#include <emscripten.h>

#include <cstdlib>

namespace tankrusch {

namespace {

// clang-format off
EM_JS(double, calendarMilliseconds, (), { return Date.now(); });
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

// The file's bytes in memory the caller frees, their count in *size; null when it cannot be
// fetched.
// clang-format off
EM_ASYNC_JS(std::uint8_t*, fetchFile, (const char* address, int* size), {
    try {
        const response = await fetch(UTF8ToString(address), {credentials : "omit"});
        // clang-format on
        if (!response.ok) return 0;
        const bytes = new Uint8Array(await response.arrayBuffer());
        const memory = _malloc(Math.max(bytes.length, 1));
        HEAPU8.set(bytes, memory);
        HEAP32[size >> 2] = bytes.length;
        return memory;
    } catch (e) {
        return 0;
    }
});

}  // namespace

std::int64_t WebSystemFacts::calendarSeconds() {
    return static_cast<std::int64_t>(calendarMilliseconds() / 1000.0);
}

std::string WebSystemFacts::executablePath() {
    char* raw = wasmAddress();
    std::string address = raw;
    std::free(raw);
    return address;
}

bool WebSystemFacts::readFile(const std::string& path,
                              const std::function<void(std::span<const std::uint8_t>)>& chunk) {
    int size = 0;
    std::uint8_t* bytes = fetchFile(path.c_str(), &size);
    if (!bytes) return false;
    chunk({bytes, static_cast<std::size_t>(size)});
    std::free(bytes);
    return true;
}

}  // namespace tankrusch
