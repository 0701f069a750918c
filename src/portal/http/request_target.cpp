// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/request_target.h"

#include "portal/http/percent_decoding.h"

namespace tankrusch::portal {
namespace {

// Splits the target at its first '?' and decodes only the path. The control bytes are looked for
// after decoding, so "%00" is refused just as a raw NUL is.
bool control(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::optional<RequestTarget> splitTarget(std::string_view target) {
    RequestTarget split;
    std::size_t question = target.find('?');
    // Without a '?' the position is npos and the path is the whole target.
    std::string_view path = target.substr(0, question);
    if (question != std::string_view::npos) split.query = std::string(target.substr(question + 1));
    split.path = percentDecoded(path, false);
    for (char c : split.path) {
        if (control(c)) return std::nullopt;
    }
    return split;
}

}  // namespace tankrusch::portal
