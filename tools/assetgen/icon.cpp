// SPDX-License-Identifier: GPL-3.0-or-later
#include "icon.h"

#include "draw.h"

namespace tankrusch::art {

namespace {
// Draws the icon at two sizes by stamping a character grid onto a transparent canvas. Each size
// has its own grid and neither is scaled from the other, so a change of shape must be made in
// both. They share this legend, so changing a colour here affects both sizes. Case matters: 'r' is
// red(3), index 35, while 'R' is red(8), index 40.
const Legend iconLegend{{'o', dairy(1)},  {'D', dairy(5)}, {'M', dairy(8)}, {'L', dairy(10)},
                        {'S', dairy(14)}, {'W', white},    {'m', milk(9)},  {'b', blue(9)},
                        {'r', red(3)},    {'R', red(8)},   {'H', red(12)},  {'k', red(5)}};
}

// The grid is 16 rows of 16 characters, one per pixel. Keep every row at full length, because
// losing a character shifts the rest of that row left. The caller owns the returned image.
std::unique_ptr<Image> drawIcon16() {
    // The '.' cells have no legend entry and paint nothing, so this fill is what makes the
    // surroundings transparent.
    auto icon = canvas(16, 16, clear);
    // clang-format off
    stamp(*icon, 0, 0,
          {
              ".......oo.......",
              "......oSo.......",
              ".....oSSSo......",
              ".....oLSSSo.....",
              "....oLLSSSSo....",
              "...oLLLLSSSo....",
              "..oMMMMMMDDo....",
              "..oMMMMMMDDo....",
              "..oWWbWWMDDo....",
              "..oWbbbWMDrrrr..",
              "..oWbbbWMrrWHRr.",
              "..oWWWWWMrWWHRRr",
              "..oMMMMMMrHHRRkr",
              "..oMMMMMMrRRRkr.",
              "..oooooooorRkrr.",
              "...........rr...",
          },
          iconLegend);
    // clang-format on
    return icon;
}

// A single layer: where the ball overlaps the carton, its characters simply replace the carton's.
// The carton's front uses 'M', dairy(8), and its side the darker 'D', dairy(5). The ball goes from
// 'W' and 'H' at the upper left to 'k' at the lower right, inside a rim of 'r'.
std::unique_ptr<Image> drawIcon32() {
    auto icon = canvas(32, 32, clear);
    // clang-format off
    stamp(*icon, 0, 0,
          {
              "................oo..............",
              ".............oooSo..............",
              "...........ooSSSSo..............",
              "...........oSSSSSSo.............",
              "...........oSSSSSSSo............",
              "...........oSSSSSSSSo...........",
              "..........oLLSSSSSSSSo..........",
              ".........oLLLLSSSSSSSSo.........",
              "........oLLLLLSSSSSSSSSo........",
              ".......oLLLLLLLSSSSSSSSSo.......",
              "......oLLLLLLLLLSSSSSSSSo.......",
              ".....oLLLLLLLLLLLSSSSSDDo.......",
              "....oLLLLLLLLLLLLLSSDDDDo.......",
              "....oMMMMMMMMMMMMMDDDDDDo.......",
              "....oMMMMMMMMMMMMMDDDDDDo.......",
              "....oMMMMMMMMMMMMMDDDDDDo.......",
              "....oMWWWWWWWWWWWMDDDDDDo.......",
              "....oMWWWWWbWWWWWMDDDDDDo.......",
              "....oMWWWWbbbWWWWMDDDDDrrrr.....",
              "....oMWWWbbbbbWWWMDDDrrHRRRrr...",
              "....oMWWWbSbbbWWWMDDrrHHHRRRrr..",
              "....oMWWWWbbbWWWWMDrrWWWHHRRRrr.",
              "....oMWWWWWWWWWWWMDrHWWWHHRRRRr.",
              "....oMWWWWWWWWWWWMDrHHWWHHRRRkr.",
              "....oMMMMMMMMMMMMMDrRHHHHHRRkkr.",
              "....oMMMMMMMMMMMMMDrRRHHRRRkkkr.",
              "....oMMMMMMMMMMMMMDrRRRRRRkkkkr.",
              "....oMMMMMMMMMMMMMDrrRRRRkkkkrr.",
              "....oMMMMMMMMMMMMMDDrrRRkkkkrr..",
              "....oooooooooooooooo.rrkkkkrr...",
              ".......................rrrr.....",
              "................................",
          },
          iconLegend);
    // clang-format on
    return icon;
}

}  // namespace tankrusch::art
