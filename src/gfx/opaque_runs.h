// SPDX-License-Identifier: GPL-3.0-or-later
// OpaqueRuns: where an image is not transparent, row by row. A sprite's picture is fixed once
// it is loaded, so its runs are found once, and every blit then copies whole runs instead of
// testing each pixel against the transparent index.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tankrusch {

class OpaqueRuns {
  public:
    // Columns [begin, end) of one row, none of them transparent.
    struct Run {
        std::int32_t begin = 0;
        std::int32_t end = 0;
    };

    // The runs of a row-major picture of width * height indices.
    OpaqueRuns(const std::uint8_t* pixels, std::int32_t width, std::int32_t height);

    std::int32_t width() const { return columns; }
    std::int32_t height() const { return static_cast<std::int32_t>(rowStarts.size()) - 1; }
    // No transparent pixel at all: every row is one run of the whole width.
    bool solid() const { return noHoles; }

    // The runs row by row, as plain pointers that a blit keeps in registers: written pixels
    // could alias the members, which would then be read again after every copy.
    struct Rows {
        const Run* runs;
        const std::uint32_t* starts;
        // The runs of row r, left to right; 0 <= r < height().
        std::span<const Run> operator[](std::int32_t r) const {
            return {runs + starts[r], runs + starts[r + 1]};
        }
    };
    Rows rows() const { return {runs.data(), rowStarts.data()}; }

  private:
    std::int32_t columns = 0;
    bool noHoles = true;
    std::vector<Run> runs;
    std::vector<std::uint32_t> rowStarts;  // row r's runs are [rowStarts[r], rowStarts[r + 1])
};

}  // namespace tankrusch
