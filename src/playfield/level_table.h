// SPDX-License-Identifier: GPL-3.0-or-later
// The eight layouts of milk boxes, repeated after the last: 9 rows of 8 cells each, stored as
// rows of 16 integers of which only the even positions are cells.
#pragma once

#include <cstdint>

#include "objects/drop.h"

namespace tankrusch {

inline constexpr int layoutCount = 8;
inline constexpr int layoutRows = 9;
inline constexpr int layoutColumns = 8;
inline constexpr int rowIntegers = 16;
inline constexpr std::int32_t noBox = 9;

extern const std::int32_t levelLayouts[layoutCount][layoutRows][rowIntegers];

// The cell of column c (0 to 7) in row r (0 to 8) of a layout.
inline std::int32_t layoutCell(int layout, int row, int column) {
    return levelLayouts[layout][row][2 * column];
}

// Where the box of a grid cell stands (its centre) and which drop it leaks.
inline constexpr std::int32_t cellX(int column) {
    return 42 + 34 * column;
}
inline constexpr std::int32_t cellY(int row) {
    return 30 + 21 * row;
}
inline constexpr std::int32_t cellDropKind(int column) {
    return column % DropKind::count;
}

}  // namespace tankrusch
