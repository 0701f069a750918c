// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/scramble.h"

#include "base/hex.h"
#include "build_config.h"

namespace tankrusch {

namespace {

// Writes bytes XORed with a repeating key as hex text and reads them back. XOR undoes itself, so
// both directions need only agree on which key byte goes with which position. Keys are parsed
// through hexDigitValue() directly, encoded text through the stricter upperHexValue().
int upperHexValue(char c) {
    return c >= 'a' && c <= 'f' ? -1 : hexDigitValue(c);
}

}  // namespace

std::optional<FieldKey> fieldKeyFromHex(std::string_view hex) {
    FieldKey key{};
    if (hex.size() != key.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < key.size(); ++i) {
        int high = hexDigitValue(hex[2 * i]);
        int low = hexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

const FieldKey& buildFieldKey() {
    // The build refuses any setting that is not 16 hex digits, so this always holds a key.
    static const FieldKey key = fieldKeyFromHex(build::fieldKeyHex).value_or(FieldKey{});
    return key;
}

std::string scramble(std::string_view value, const FieldKey& key) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Byte 0x41 with key byte 0x0F gives 0x4E. The narrowing to 8 bits keeps x >> 4 within 0
        // to 15 even where char is signed.
        auto x =
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(value[i]) ^ key[i % key.size()]);
        out += digits[x >> 4];
        out += digits[x & 0x0F];
    }
    return out;
}

std::string scramble(std::int64_t value, const FieldKey& key) {
    return scramble(std::to_string(value), key);
}

std::optional<std::string> unscramble(std::string_view text, const FieldKey& key) {
    // Ensures that text[i + 1] exists below; empty text passes and gives an empty string.
    if (text.size() % 2 != 0) return std::nullopt;
    std::string plain;
    plain.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = upperHexValue(text[i]);
        int low = upperHexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // Counting from 0, digits 18 and 19 are byte 9 and take key byte 1.
        plain += static_cast<char>((high * 16 + low) ^ key[(i / 2) % key.size()]);
    }
    return plain;
}

}  // namespace tankrusch
