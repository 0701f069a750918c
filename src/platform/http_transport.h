// The HTTP client of the high-score submission: a library loaded by name at the first
// submission, then sessions, connections and requests with one send and one read each.
//
// Called by the submission only, on the main thread; every operation blocks. Handles are
// opaque; 0 is "none". An operation that fails leaves a description of the failure that
// lastResponse() returns until the next failure; sending or reading on a request that could
// not be opened or sent fails without replacing the description of that first failure.
// Failure codes are never 0, 1 or 2, so they cannot be mistaken for the portal's answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tankrusch {

class HttpTransport {
  public:
    using Handle = std::uintptr_t;

    // What load() found missing; both empty once the library is ready.
    struct LoadResult {
        std::string missingLibrary;   // the library's file name when it could not be loaded
        std::string missingFunction;  // else the first entry point not found in it
        std::string library;          // the library's file name
        bool ready() const { return missingLibrary.empty() && missingFunction.empty(); }
    };

    struct LastResponse {
        std::int32_t code = 0;
        std::string text;
    };

    virtual ~HttpTransport() = default;

    // Loads the library and looks up its entry points unless that succeeded before. Once
    // ready the library stays loaded; a failed attempt is repeated from the start next time.
    virtual LoadResult load() = 0;

    virtual Handle openSession(const std::string& agent) = 0;
    // scheme "http" or "https"; nothing need go over the wire before the request is sent.
    virtual Handle connect(Handle session, const std::string& scheme, const std::string& host,
                           int port) = 0;
    virtual Handle openRequest(Handle connection, const std::string& verb,
                               const std::string& object) = 0;
    // Sends the request with one extra header line (no line end) and the body, and waits
    // for the response to begin. True on success.
    virtual bool send(Handle request, const std::string& header, const std::string& body) = 0;
    // Reads at most maxBytes of the response body into buffer; true with the count on
    // success.
    virtual bool read(Handle request, char* buffer, std::size_t maxBytes,
                      std::size_t& bytesRead) = 0;
    // The code and text of the last failure.
    virtual LastResponse lastResponse() = 0;
    virtual void close(Handle handle) = 0;
};

}  // namespace tankrusch
