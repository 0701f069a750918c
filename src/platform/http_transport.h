// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client of the high-score submission: a library loaded by name at the first
// submission, then one form posted to one endpoint per call.
//
// Called by the submission and the record courier; every call blocks for the whole exchange.
// One transport serves one thread at a time. Failure codes are never 0, 1 or 2, so they
// cannot be mistaken for the portal's answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tankrusch {

// Where a request goes: scheme "http" or "https", a host name or address, a port and the
// path of the object (beginning with "/").
struct HttpEndpoint {
    std::string scheme = "http";
    std::string host;
    int port = 80;
    std::string path = "/";
};

// What is posted: the user agent, one extra header line (no line end) and the body, sent
// as they are.
struct HttpForm {
    std::string agent;
    std::string header;
    std::string body;
};

// How a post ended. With a response, httpStatus is its status code (whatever it is) and
// body its first bytes; without one, failureCode and failureText say why.
struct HttpOutcome {
    // False when the failure came before anything could be sent: no session or no
    // connection could be opened (the address is not one the client can use, say).
    bool connectionOpened = false;
    bool responded = false;
    int httpStatus = 0;
    std::string body;              // at most the reply limit
    std::int32_t failureCode = 0;  // may be 0 when the library gave no code
    std::string failureText;
    // A response's Retry-After in seconds (the delay form only), 0 when it has none.
    std::uint32_t retryAfterSeconds = 0;
};

class HttpTransport {
  public:
    // What load() found missing; both empty once the library is ready.
    struct LoadResult {
        std::string missingLibrary;   // the library's file name when it could not be loaded
        std::string missingFunction;  // else the first entry point not found in it
        std::string library;          // the library's file name
        bool ready() const { return missingLibrary.empty() && missingFunction.empty(); }
    };

    virtual ~HttpTransport() = default;

    // Loads the library and looks up its entry points unless that succeeded before. Once
    // ready the library stays loaded; a failed attempt is repeated from the start next time.
    virtual LoadResult load() = 0;

    // Posts the form and keeps at most replyLimit bytes of the response body; the rest is
    // not waited for. Redirects are not followed.
    virtual HttpOutcome post(const HttpEndpoint& endpoint, const HttpForm& form,
                             std::size_t replyLimit) = 0;
};

}  // namespace tankrusch
