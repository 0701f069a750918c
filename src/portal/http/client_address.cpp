// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/client_address.h"

#include <algorithm>

#include "portal/http/http_request.h"

namespace tankrusch::portal {

namespace {

// The comma-separated elements of every field, left to right.
std::vector<std::string_view> elements(const std::vector<std::string>& fields) {
    // The views point into the strings of `fields`, which must outlive them.
    std::vector<std::string_view> out;
    for (const std::string& field : fields) {
        std::string_view rest = field;
        while (true) {
            std::size_t comma = rest.find(',');
            // Empty elements are kept: "a,,b" gives three, and an empty field gives one.
            out.push_back(trimmedField(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return out;
}

// A node as proxies write it: "192.0.2.1", "192.0.2.1:4711", "2001:db8::1",
// "[2001:db8::1]" or "[2001:db8::1]:4711".
std::optional<IpAddress> node(std::string_view text) {
    if (text.starts_with('[')) {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view after = text.substr(close + 1);
        // What follows the bracket must be nothing or start with a colon; the port itself is not
        // checked.
        if (!after.empty() && !after.starts_with(':')) return std::nullopt;
        return IpAddress::parse(text.substr(1, close - 1));
    }
    if (std::count(text.begin(), text.end(), ':') == 1) text = text.substr(0, text.find(':'));
    return IpAddress::parse(text);
}

// The node of the "for" parameter of one element of a Forwarded field.
std::optional<IpAddress> forwardedFor(std::string_view element) {
    while (!element.empty()) {
        std::size_t semicolon = element.find(';');
        std::string_view pair = trimmedField(element.substr(0, semicolon));
        std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos) {
            std::string name(trimmedField(pair.substr(0, equals)));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::string_view value = trimmedField(pair.substr(equals + 1));
            if (name == "for") {
                // The length check keeps a lone quote from counting as both ends.
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                    value = value.substr(1, value.size() - 2);
                }
                // The first "for" decides, even when its value is no address; later pairs are not
                // looked at.
                return node(value);
            }
        }
        if (semicolon == std::string_view::npos) break;
        element.remove_prefix(semicolon + 1);
    }
    return std::nullopt;
}

// With no proxies configured this is false for every address, so clientAddress() stops at the
// peer.
bool trusted(const IpAddress& address, const ProxySettings& proxies) {
    return std::any_of(proxies.trusted.begin(), proxies.trusted.end(),
                       [&](const IpRange& range) { return range.contains(address); });
}

}  // namespace

const char* ProxySettings::headerName() const {
    return header == ForwardingHeader::forwarded ? "Forwarded" : "X-Forwarded-For";
}

std::optional<std::vector<IpRange>> parseTrustedProxies(std::string_view list) {
    std::vector<IpRange> ranges;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t start = list.find_first_not_of(", \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = list.find_first_of(", \t", start);
        if (end == std::string_view::npos) end = list.size();
        std::optional<IpRange> range = IpRange::parse(list.substr(start, end - start));
        if (!range) return std::nullopt;
        ranges.push_back(*range);
        at = end;
    }
    // An empty list, or one of separators only, gives an empty vector, not the nullopt of a bad
    // entry.
    return ranges;
}

std::string clientAddress(std::string_view peer, const std::vector<std::string>& fields,
                          const ProxySettings& proxies) {
    std::optional<IpAddress> client = IpAddress::parse(peer);
    if (!client) return std::string(peer);
    // The fields of a peer outside the trusted ranges are not read, since it could have written
    // anything there.
    if (!trusted(*client, proxies)) return client->text();
    std::vector<std::string_view> hops = elements(fields);
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        std::optional<IpAddress> address =
            proxies.header == ForwardingHeader::forwarded ? forwardedFor(*hop) : node(*hop);
        if (!address) break;
        // Kept before the check, so when every hop is a trusted proxy the leftmost one is the
        // answer.
        client = address;
        if (!trusted(*client, proxies)) break;
    }
    return client->text();
}

}  // namespace tankrusch::portal
