// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/http_request.h"

#include <algorithm>

#include "portal/http/percent_decoding.h"

namespace tankrusch::portal {
namespace {

// Looks up fields, cookies and parameters in a parsed request, and fills the parameters from
// encoded text. Names of fields are compared with only ASCII letters folded, whatever the locale;
// cookie and parameter names must match exactly. Lookups return copies, and an empty string stands
// both for a missing entry and for an empty value.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool sameFieldName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (sameFieldName(field, name)) return value;
    }
    return {};
}

std::string HttpRequest::param(std::string_view name) const {
    auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

std::string HttpRequest::cookie(std::string_view name) const {
    for (const auto& [field, line] : headers) {
        if (!sameFieldName(field, "Cookie")) continue;
        std::size_t at = 0;
        while (at < line.size()) {
            std::size_t end = line.find(';', at);
            if (end == std::string::npos) end = line.size();
            std::size_t start = line.find_first_not_of(' ', at);
            // The '=' right after the name keeps "sid" from matching "sid2=x". In "a=1; sid=xy"
            // the second pass has start 5 and end 11, so two characters from 9 are returned: "xy".
            if (start < end && line.compare(start, name.size(), name) == 0 &&
                start + name.size() < end && line[start + name.size()] == '=')
                return line.substr(start + name.size() + 1, end - start - name.size() - 1);
            at = end + 1;
        }
    }
    return {};
}

void HttpRequest::addParams(std::string_view encoded) {
    std::size_t at = 0;
    while (at < encoded.size()) {
        std::size_t end = encoded.find('&', at);
        if (end == std::string_view::npos) end = encoded.size();
        std::string_view pair = encoded.substr(at, end - at);
        if (!pair.empty()) {
            std::size_t equals = pair.find('=');
            std::string_view key = pair.substr(0, equals);
            std::string_view value =
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
            // Decoded only after the split, so that an encoded '&' or '=' stays part of its value.
            // A repeated key adds an entry, so a form's fields join the query's instead of
            // replacing them.
            params.emplace(percentDecoded(key, true), percentDecoded(value, true));
        }
        at = end + 1;
    }
}

std::string_view trimmedField(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(" \t");
    // A view into the caller's text, which must outlive it.
    return text.substr(start, end - start + 1);
}

}  // namespace tankrusch::portal
