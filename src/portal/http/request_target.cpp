// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/request_target.h"

namespace tankrusch::portal {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool control(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::optional<RequestTarget> splitTarget(std::string_view target) {
    RequestTarget split;
    std::size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    if (question != std::string_view::npos) split.query = std::string(target.substr(question + 1));
    split.path.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%' && i + 2 < path.size() && hexValue(path[i + 1]) >= 0 &&
            hexValue(path[i + 2]) >= 0) {
            c = static_cast<char>(hexValue(path[i + 1]) * 16 + hexValue(path[i + 2]));
            i += 2;
        }
        if (control(c)) return std::nullopt;
        split.path += c;
    }
    return split;
}

}  // namespace tankrusch::portal
