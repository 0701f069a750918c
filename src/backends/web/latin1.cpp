// SPDX-License-Identifier: GPL-3.0-or-later
#include "latin1.h"

namespace tankrusch {

// Code points up to 0xFF need at most two UTF-8 bytes: 0xE5 becomes 0xC0 | 3 = 0xC3, then 0x80 |
// 0x25 = 0xA5.
std::string latin1ToUtf8(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size() * 2);
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf8ToLatin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length; a stray continuation byte counts as 1 and becomes '?'. A
        // three-byte character such as E2 82 AC is skipped whole and leaves a single '?'.
        int length = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 1;
        // A sequence cut off by the end of the string is taken byte by byte, so utf8[i + 1] below
        // stays in range.
        if (i + static_cast<std::size_t>(length) > utf8.size()) length = 1;
        if (length == 1) {
            out += c < 0x80 ? static_cast<char>(c) : '?';
        } else if (length == 2) {
            const unsigned code =
                ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += code <= 0xFF ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace tankrusch
