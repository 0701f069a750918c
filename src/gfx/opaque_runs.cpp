// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfx/opaque_runs.h"

#include "gfx/image.h"

namespace tankrusch {

// Scans a picture once and lists its stretches of opaque pixels, with rowStarts marking where each
// row's share of the list begins.
OpaqueRuns::OpaqueRuns(const std::uint8_t* pixels, std::int32_t width, std::int32_t height)
    : columns(width) {
    rowStarts.reserve(static_cast<std::size_t>(height) + 1);
    rowStarts.push_back(0);
    for (std::int32_t r = 0; r < height; ++r) {
        const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(r) * width;
        for (std::int32_t c = 0; c < width;) {
            if (row[c] == transparentIndex) {
                noHoles = false;
                ++c;
                continue;
            }
            Run run{c, c};
            while (run.end < width && row[run.end] != transparentIndex) ++run.end;
            runs.push_back(run);
            c = run.end;
        }
        // A row with nothing opaque repeats the previous start, so its span is empty; the last
        // push closes the final row, making height + 1 entries.
        rowStarts.push_back(static_cast<std::uint32_t>(runs.size()));
    }
}

}  // namespace tankrusch
