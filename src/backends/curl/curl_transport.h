// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP transport over libcurl, which is loaded with dlopen at the first submission and
// used through the entry points looked up by name: the program runs without it, and only a
// submission fails then.
//
// Each post is one curl easy handle, set up, performed and cleaned up. Every option is
// checked, and a request whose restriction to HTTP and HTTPS could not be set is never
// sent. Failure codes are 10000 plus curl's own code: an address whose host is not a host
// name or an IPv4 address is 10003 before anything is sent, a reply with two different
// Content-Length values 10008 (its framing is ambiguous, so it is nobody's answer). A
// response's Retry-After (in seconds) is passed on. One transport serves one thread at a
// time; cancel() may come from any other.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/http_transport.h"

namespace tankrusch {

struct HttpTimeouts {
    std::chrono::milliseconds connect{60'000};
    std::chrono::milliseconds exchange{90'000};  // the whole request and response
};

class CurlTransport final : public HttpTransport {
  public:
    static constexpr char defaultLibrary[] = "libcurl.so.4";
    static constexpr std::int32_t codeBase = 10000;

    explicit CurlTransport(HttpTimeouts timeouts = {}, std::string library = defaultLibrary);
    ~CurlTransport() override;

    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    LoadResult load() override;
    HttpOutcome post(const HttpEndpoint& endpoint, const HttpForm& form,
                     std::size_t replyLimit) override;

    // From any thread: a post in progress ends within about a second, and every later one at
    // once, with 10042 (aborted).
    void cancel();

  private:
    struct Library;
    class Exchange;

    HttpTimeouts timeouts;
    std::string libraryName;
    std::unique_ptr<Library> library;  // set once every entry point was found
    std::atomic<bool> cancelled = false;
};

}  // namespace tankrusch
