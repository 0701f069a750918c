// SPDX-License-Identifier: GPL-3.0-or-later
// PackedRuns: a list of runs of one small value each, kept compact for a game that records
// itself for hours: every closed run is one LEB128 number (count << valueBits | value), one or
// two bytes for most, and the last run stays open so that it can grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tankrusch {

class PackedRuns {
  public:
    struct Run {
        std::uint32_t count = 0;
        std::uint32_t value = 0;
    };

    // Values are below 2^valueBits; counts, with them, fit 32 bits.
    explicit PackedRuns(unsigned valueBits) : valueBits(valueBits) {}

    // Adds count of value: the last run grows when it holds the same value.
    void add(std::uint32_t value, std::uint32_t count);

    std::vector<Run> runs() const;
    std::size_t size() const { return closedRuns + (openCount > 0 ? 1 : 0); }
    // What the list takes in memory, beside the object itself.
    std::size_t memoryBytes() const { return closed.capacity(); }

    bool operator==(const PackedRuns&) const = default;

  private:
    unsigned valueBits;
    std::vector<std::uint8_t> closed;
    std::size_t closedRuns = 0;
    std::uint32_t openValue = 0;
    std::uint32_t openCount = 0;
};

// Appends value as LEB128: seven bits a byte, lowest first, the high bit on all but the last.
void appendLeb128(std::vector<std::uint8_t>& out, std::uint64_t value);

}  // namespace tankrusch
