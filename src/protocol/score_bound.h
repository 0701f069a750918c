// SPDX-License-Identifier: GPL-3.0-or-later
// The most points one logic update of the game can score, by its rules. The portal bounds a
// submitted score by its play time with it; the game's soak test checks it holds in play.
//
// In one update:
// - a ball makes at most 3 steps (the highest ball speed);
// - in one step its 6 by 6 pixels overlap at most 4 boxes of the grid (32 by 18 boxes at
//   34 by 21 pixel pitch), and every overlap scores at most 10 points;
// - at most 10 balls are in play: a level starts with one, and only a caught yellow drop
//   adds one; yellow drops leak only from column 3, which has 9 rows; a new level or a
//   lost last ball starts again from one;
// - at most one drop is caught (there is one drop), a red one giving 111 points.
// The bound is loose on purpose: it holds for every possible game.
#pragma once

namespace tankrusch {

inline constexpr long long maxPointsPerUpdate = 10 * 3 * 4 * 10 + 111;
// At most two updates run in one 40 ms frame.
inline constexpr int maxUpdatesPerFrame = 2;

}  // namespace tankrusch
