// SPDX-License-Identifier: GPL-3.0-or-later
// One HTTP answer as the portal's handlers write it: status, header fields and body. The
// server adds the framing fields (Content-Length, Date, Connection) itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tankrusch::portal {

// A body too large to hold, read piece by piece as the connection takes it, so that a slow
// reader costs one piece of memory.
class BodySource {
  public:
    virtual ~BodySource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `most` bytes from `offset` (below size()); empty when they cannot be read any
    // more, which ends the connection.
    virtual std::string read(std::uint64_t offset, std::size_t most) = 0;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<BodySource> source;  // when set, the body instead of `body`
    std::string note;                    // for the access log: an outcome, never a secret

    // Replaces every field of that name (Set-Cookie may repeat: addHeader).
    void setHeader(std::string_view name, std::string value);
    void addHeader(std::string_view name, std::string value);
    bool hasHeader(std::string_view name) const;
    // The first field of that name; empty when none.
    std::string headerValue(std::string_view name) const;
    void setContent(std::string content, std::string_view contentType);
    void setContent(std::shared_ptr<BodySource> content, std::string_view contentType);
};

// A plain-text answer of the status alone ("sidan finns inte" for 404).
void setPlainStatus(HttpResponse& response, int status);

}  // namespace tankrusch::portal
