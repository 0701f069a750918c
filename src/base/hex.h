// SPDX-License-Identifier: GPL-3.0-or-later
// Hexadecimal digits, as the protocol, the web's percent escapes and the database's binary
// text all write them.
#pragma once

namespace tankrusch {

// 0 to 15 for a digit of either case, -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace tankrusch
