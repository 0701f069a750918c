// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/crc32.h"

#include <zlib.h>

#include <algorithm>

namespace tankrusch {

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    Crc32 crc;
    crc.add(bytes);
    return crc.value();
}

void Crc32::add(std::span<const std::uint8_t> bytes) {
    // zlib takes lengths as unsigned int; feed very large spans in slices.
    while (!bytes.empty()) {
        auto slice = bytes.first(std::min<std::size_t>(bytes.size(), 1u << 30));
        running = static_cast<std::uint32_t>(
            ::crc32(running, slice.data(), static_cast<uInt>(slice.size())));
        bytes = bytes.subspan(slice.size());
    }
}

void Crc32::add(std::string_view text) {
    add({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace tankrusch
