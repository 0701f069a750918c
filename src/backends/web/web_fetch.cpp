// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_fetch.h"

#include <emscripten.h>

#include <cstdlib>

namespace tankrusch {

namespace {

// clang-format off
// The bytes in memory the caller frees, their count in *size; null when they cannot be had.
EM_ASYNC_JS(std::uint8_t*, fetchFile, (const char* address, int* size), {
    try {
        const response = await fetch(UTF8ToString(address), {credentials: "omit"});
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
// clang-format on

}  // namespace

std::optional<std::vector<std::uint8_t>> fetchBytes(const std::string& address) {
    int size = 0;
    std::uint8_t* bytes = fetchFile(address.c_str(), &size);
    if (!bytes) return std::nullopt;
    std::vector<std::uint8_t> result(bytes, bytes + size);
    std::free(bytes);
    return result;
}

}  // namespace tankrusch
