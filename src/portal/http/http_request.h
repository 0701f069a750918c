// SPDX-License-Identifier: GPL-3.0-or-later
// One HTTP request as the portal's handlers see it, whichever library read it off the wire:
// method, path and query apart, the header fields as sent, the body, the client's address,
// and the decoded parameters of the query and of a posted form.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tankrusch::portal {

struct HttpRequest {
    std::string method;  // "GET", "POST", …
    std::string path;    // without the query; never logged with it, as it may carry a token
    std::string query;   // the raw text after '?', empty when there is none
    std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
    std::string body;
    std::string clientAddress;
    // The query's parameters and, for a form posted as application/x-www-form-urlencoded,
    // its fields, percent-decoded.
    std::multimap<std::string, std::string, std::less<>> params;

    // The first field of that name, compared without regard to case; empty when none.
    std::string header(std::string_view name) const;
    bool hasParam(std::string_view name) const { return params.find(name) != params.end(); }
    // The first value of the parameter; empty when it is missing.
    std::string param(std::string_view name) const;
    // The value of the cookie `name` from the Cookie fields; empty when there is none.
    std::string cookie(std::string_view name) const;

    // Adds the parameters of a query or of a form body ("a=1&b=x+y%21").
    void addParams(std::string_view encoded);
};

bool sameFieldName(std::string_view a, std::string_view b);
// A field value or one of its elements without the blanks and tabs around it.
std::string_view trimmedField(std::string_view text);

}  // namespace tankrusch::portal
