// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/framing.h"

#include "portal/http/http_request.h"

namespace tankrusch::portal {
namespace {

std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string framingProblem(const std::vector<std::pair<std::string, std::string>>& headers,
                           bool http11) {
    int hosts = 0;
    int transferEncodings = 0;
    bool onlyChunked = true;
    std::vector<std::string> lengths;
    for (const auto& [name, value] : headers) {
        if (sameFieldName(name, "Host")) ++hosts;
        if (sameFieldName(name, "Transfer-Encoding")) {
            ++transferEncodings;
            if (!sameFieldName(trimmed(value), "chunked")) onlyChunked = false;
        }
        if (!sameFieldName(name, "Content-Length")) continue;
        // A list ("5, 5") is several lengths in one field.
        std::size_t at = 0;
        while (at <= value.size()) {
            std::size_t comma = value.find(',', at);
            if (comma == std::string::npos) comma = value.size();
            lengths.push_back(trimmed(value.substr(at, comma - at)));
            at = comma + 1;
        }
    }
    if (hosts > 1) return "more than one Host field";
    if (hosts == 0 && http11) return "no Host field";
    if (transferEncodings > 0 && !lengths.empty()) return "Content-Length with Transfer-Encoding";
    // Chunked alone: no other coding (gzip, …) is decoded here, and a coding the parser
    // passes over (identity, a list that does not end in chunked) would leave the body
    // unread, to be taken for the next request on the connection.
    if (transferEncodings > 1 || !onlyChunked) return "Transfer-Encoding other than chunked";
    for (const std::string& length : lengths) {
        if (length != lengths.front()) return "differing Content-Lengths";
    }
    return {};
}

}  // namespace tankrusch::portal
