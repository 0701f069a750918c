// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/store/blob_column.h"

#include <stdexcept>

#include "base/hex.h"

namespace tankrusch::portal {

std::string blobType(Engine engine) {
    return engine == Engine::sqlite ? "BLOB" : "BYTEA";
}

std::string blobParameter(Engine engine, const std::string& name) {
    return engine == Engine::sqlite ? "CAST(:" + name + " AS BLOB)"
                                    : "decode(:" + name + ", 'hex')";
}

std::string blobArgument(Engine engine, std::string_view bytes) {
    if (engine == Engine::sqlite) return std::string(bytes);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string blobPiece(Engine engine, const std::string& column, const std::string& from,
                      const std::string& count) {
    std::string piece = "substr(" + column + ", :" + from + ", :" + count + ")";
    return engine == Engine::sqlite ? piece : "encode(" + piece + ", 'hex')";
}

std::string blobResult(Engine engine, std::string text) {
    if (engine == Engine::sqlite) return text;
    if (text.size() % 2 != 0) throw std::runtime_error("a blob's hex has an odd length");
    std::string bytes(text.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = hexDigitValue(text[2 * i]), low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0) throw std::runtime_error("a blob's hex has a stray character");
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace tankrusch::portal
