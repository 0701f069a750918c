// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/byte_range.h"

#include <charconv>
#include <optional>

#include "portal/http/http_request.h"

namespace tankrusch::portal {
namespace {

// Digits only, as the grammar has them: no sign, no blanks, no other base.
std::optional<std::size_t> number(std::string_view text) {
    std::size_t value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ByteRange byteRange(std::string_view field, std::size_t size) {
    ByteRange whole;
    constexpr std::string_view unit = "bytes=";
    if (field.size() <= unit.size() || !sameFieldName(field.substr(0, unit.size()), unit))
        return whole;
    std::string_view asked = field.substr(unit.size());
    std::size_t dash = asked.find('-');
    // Several ranges at once would need a multipart answer; the whole file answers them too.
    if (dash == std::string_view::npos || asked.find(',') != std::string_view::npos) return whole;
    std::string_view from = asked.substr(0, dash);
    std::string_view to = asked.substr(dash + 1);
    ByteRange part{ByteRange::Answer::part, 0, 0};
    if (from.empty()) {  // the last bytes: "-500"
        std::optional<std::size_t> count = number(to);
        if (!count) return whole;
        if (*count == 0 || size == 0) return {ByteRange::Answer::unsatisfiable, 0, 0};
        part.first = *count >= size ? 0 : size - *count;
        part.last = size - 1;
        return part;
    }
    std::optional<std::size_t> first = number(from);
    std::optional<std::size_t> last = to.empty() ? std::optional<std::size_t>(size) : number(to);
    if (!first || !last || *last < *first) return whole;
    if (*first >= size) return {ByteRange::Answer::unsatisfiable, 0, 0};
    part.first = *first;
    part.last = *last >= size ? size - 1 : *last;
    return part;
}

}  // namespace tankrusch::portal
