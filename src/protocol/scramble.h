// SPDX-License-Identifier: GPL-3.0-or-later
// The encoding of the submitted form values: each byte XOR the repeating 8-byte field key,
// written as two uppercase hexadecimal digits. The portal reverses it with the same key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tankrusch {

using FieldKey = std::array<std::uint8_t, 8>;

// The key of 16 hexadecimal digits; nothing when the text is not exactly that.
std::optional<FieldKey> fieldKeyFromHex(std::string_view hex);
// The key of the build setting TANKRUSCH_FIELD_KEY.
const FieldKey& buildFieldKey();

// Twice as many characters as the value has bytes, from 0-9 and A-F; key byte 0 applies
// to the value's first byte.
std::string scramble(std::string_view value, const FieldKey& key);
// A number is scrambled as its signed decimal text.
std::string scramble(std::int64_t value, const FieldKey& key);
// The value back; nothing unless the text is pairs of the digits 0-9 and A-F, as scramble
// writes them.
std::optional<std::string> unscramble(std::string_view text, const FieldKey& key);

}  // namespace tankrusch
