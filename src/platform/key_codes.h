// SPDX-License-Identifier: GPL-3.0-or-later
// Virtual key codes: the values of the game window's KeyDown and KeyUp messages. The toolkit
// backend maps its own key codes to these; the game reads only space, the arrows and F1.
#pragma once

namespace tankrusch::vk {

inline constexpr int backspace = 0x08;
inline constexpr int tab = 0x09;
inline constexpr int enter = 0x0D;
inline constexpr int shift = 0x10;
inline constexpr int control = 0x11;
inline constexpr int pause = 0x13;
inline constexpr int escape = 0x1B;
inline constexpr int space = 0x20;
inline constexpr int pageUp = 0x21;
inline constexpr int pageDown = 0x22;
inline constexpr int end = 0x23;
inline constexpr int home = 0x24;
inline constexpr int left = 0x25;
inline constexpr int up = 0x26;
inline constexpr int right = 0x27;
inline constexpr int down = 0x28;
inline constexpr int insert = 0x2D;
inline constexpr int del = 0x2E;
inline constexpr int digit0 = 0x30;   // digit0 + n for the digit n
inline constexpr int letterA = 0x41;  // letterA + n for the n-th letter
inline constexpr int f1 = 0x70;       // f1 + n - 1 for Fn, up to F12

}  // namespace tankrusch::vk
