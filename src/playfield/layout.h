// SPDX-License-Identifier: GPL-3.0-or-later
// Where things stand in the 400 x 300 frame: what the game draws where, and what the
// background picture was painted around. The asset generator paints the background from the
// same numbers, so art and game cannot drift apart.
#pragma once

namespace tankrusch::layout {

// The playing field inside the steel walls (right is the last column inside).
inline constexpr int fieldLeft = 14;
inline constexpr int fieldRight = 309;
inline constexpr int fieldTop = 10;

// The ground line, which blinks while the ground will bounce a ball: the top row of the kerb.
inline constexpr int groundLineX = fieldLeft;
inline constexpr int groundLineY = 277;
inline constexpr int groundLineWidth = fieldRight - fieldLeft + 1;
inline constexpr int groundLineHeight = 2;

// The counters of the panel: the score's digits and the lives' icons start at x.
inline constexpr int scoreX = 320;
inline constexpr int scoreY = 87;
inline constexpr int livesX = 320;
inline constexpr int livesY = 130;

// The jug meter's top-left corner; the background shows the full jug there.
inline constexpr int jugX = 322;
inline constexpr int jugY = 163;
inline constexpr int jugWidth = 35;
inline constexpr int jugHeight = 59;

}  // namespace tankrusch::layout
