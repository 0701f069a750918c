// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/base64.h"

#include <sodium.h>

#include <stdexcept>

namespace tankrusch::portal {

// Converts bytes to padded standard base64 and back with libsodium.
std::string toBase64(std::string_view bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();  // the terminator
    return text;
}

std::string fromBase64(const std::string& text) {
    // An upper bound, cut to the real length below: 8 characters give room for 9 bytes, though
    // they hold at most 6.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    // With no characters to ignore and no end pointer, a space, a line break or trailing text
    // makes the whole decoding fail.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        throw std::runtime_error("stored bytes that are not base64");
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace tankrusch::portal
