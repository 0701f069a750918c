// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/http_response.h"

#include <algorithm>

#include "portal/http/http_request.h"

namespace tankrusch::portal {

// Builds an answer's header list and body. Setting a field removes every field of that name,
// whatever its case, and appends the new one at the end, while adding leaves earlier ones in
// place. Both ways of setting content keep the held body and the source exclusive and replace the
// Content-Type.
void HttpResponse::setHeader(std::string_view name, std::string value) {
    std::erase_if(headers, [name](const auto& field) { return sameFieldName(field.first, name); });
    addHeader(name, std::move(value));
}

void HttpResponse::addHeader(std::string_view name, std::string value) {
    headers.emplace_back(std::string(name), std::move(value));
}

bool HttpResponse::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [name](const auto& field) { return sameFieldName(field.first, name); });
}

std::string HttpResponse::headerValue(std::string_view name) const {
    for (const auto& [field, value] : headers) {
        if (sameFieldName(field, name)) return value;
    }
    // A field present with an empty value gives the same result; hasHeader tells the two apart.
    return {};
}

void HttpResponse::setContent(std::string content, std::string_view contentType) {
    body = std::move(content);
    // A source left here would be sent in place of the new body.
    source.reset();
    setHeader("Content-Type", std::string(contentType));
}

void HttpResponse::setContent(std::shared_ptr<BodySource> content, std::string_view contentType) {
    body.clear();
    source = std::move(content);
    setHeader("Content-Type", std::string(contentType));
}

// Replaces status, body and Content-Type but keeps the other fields and the note, so a caller may
// add Retry-After before or after. A status without a text of its own gets its number: 418 gives
// "418".
void setPlainStatus(HttpResponse& response, int status) {
    response.status = status;
    std::string text;
    switch (status) {
        case 400:
            text = "bad request";
            break;
        case 404:
            text = "sidan finns inte";
            break;
        case 405:
            text = "method not allowed";
            break;
        case 416:
            text = "range not satisfiable";
            break;
        case 429:
            text = "too many requests";
            break;
        case 431:
            text = "header fields too large";
            break;
        case 500:
            text = "server error";
            break;
        case 503:
            text = "service unavailable";
            break;
        case 505:
            text = "HTTP version not supported";
            break;
        default:
            text = std::to_string(status);
    }
    response.setContent(text + "\r\n", "text/plain; charset=iso-8859-1");
}

}  // namespace tankrusch::portal
