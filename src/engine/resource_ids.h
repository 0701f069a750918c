// SPDX-License-Identifier: GPL-3.0-or-later
// Resource ids of the game's pictures and sounds.
#pragma once

namespace tankrusch::res {

inline constexpr int background = 102;
inline constexpr int redBox = 103;
inline constexpr int ball = 104;
inline constexpr int whiteDrop = 105;
inline constexpr int jug = 106;
inline constexpr int blueBox = 107;
inline constexpr int lifeIcon = 108;
inline constexpr int greenBox = 109;
inline constexpr int yellowBox = 110;
inline constexpr int digit0 = 111;  // the digits 0 to 9 are 111 to 120
inline constexpr int splash = 121;
inline constexpr int truck = 122;
inline constexpr int redDrop = 132;
inline constexpr int blueDrop = 133;
inline constexpr int greenDrop = 136;
inline constexpr int yellowDrop = 137;
inline constexpr int greyBox = 138;

inline constexpr int catchSound = 123;
inline constexpr int splashSound = 125;
inline constexpr int serveSound = 127;

}  // namespace tankrusch::res
