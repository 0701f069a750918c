// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/packed_runs.h"

namespace tankrusch {

// 300 becomes AC 02: the low seven bits, 44, with the high bit set, then 300 >> 7 = 2. Zero still
// writes one byte.
void appendLeb128(std::vector<std::uint8_t>& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// A different value closes the open run into the byte list and opens a new one, so neighbouring
// runs always differ in value.
void PackedRuns::add(std::uint32_t value, std::uint32_t count) {
    if (count == 0) return;
    if (openCount > 0 && value == openValue) {
        openCount += count;
        return;
    }
    if (openCount > 0) {
        appendLeb128(closed, std::uint64_t{openCount} << valueBits | openValue);
        ++closedRuns;
    }
    openValue = value;
    openCount = count;
}

// Unpacks the closed runs in order and puts the open one last. With three value bits, 85 splits
// into count 85 >> 3 = 10 and value 85 & 7 = 5.
std::vector<PackedRuns::Run> PackedRuns::runs() const {
    std::vector<Run> result;
    result.reserve(size());
    const std::uint32_t mask = (1u << valueBits) - 1;
    std::uint64_t number = 0;
    unsigned shift = 0;
    for (std::uint8_t b : closed) {
        number |= std::uint64_t{b & 0x7Fu} << shift;
        shift += 7;
        if ((b & 0x80) == 0) {
            result.push_back({static_cast<std::uint32_t>(number >> valueBits),
                              static_cast<std::uint32_t>(number) & mask});
            number = 0;
            shift = 0;
        }
    }
    if (openCount > 0) result.push_back({openCount, openValue});
    return result;
}

}  // namespace tankrusch
