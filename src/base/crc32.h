// SPDX-License-Identifier: GPL-3.0-or-later
// CRC-32 with the zlib / PNG polynomial: the frame checksums of the simulation, PNG chunks,
// and the program-file facts and consistency values of a score submission.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tankrusch {

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

// The same checksum fed piece by piece.
class Crc32 {
  public:
    void add(std::span<const std::uint8_t> bytes);
    void add(std::string_view text);
    std::uint32_t value() const { return running; }

  private:
    std::uint32_t running = 0;
};

}  // namespace tankrusch
