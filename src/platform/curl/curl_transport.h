// The HTTP transport over libcurl, which is loaded with dlopen at the first submission and
// used through the entry points looked up by name: the program runs without it, and only a
// submission fails then.
//
// A session is one curl easy handle; connecting only records where to go; sending performs
// the whole exchange and keeps the first part of the response body, which read() hands out.
// Failure codes are 10000 plus curl's own code.
#pragma once

#include <chrono>
#include <map>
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
    // The most of a response body that is kept; the rest is not waited for.
    static constexpr std::size_t bodyLimit = 16384;

    explicit CurlTransport(HttpTimeouts timeouts = {}, std::string library = defaultLibrary);
    ~CurlTransport() override;

    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    LoadResult load() override;
    Handle openSession(const std::string& agent) override;
    Handle connect(Handle session, const std::string& scheme, const std::string& host,
                   int port) override;
    Handle openRequest(Handle connection, const std::string& verb,
                       const std::string& object) override;
    bool send(Handle request, const std::string& header, const std::string& body) override;
    bool read(Handle request, char* buffer, std::size_t maxBytes, std::size_t& bytesRead) override;
    LastResponse lastResponse() override;
    void close(Handle handle) override;

  private:
    struct Library;
    struct Object;

    Object* find(Handle handle, int kind);
    Handle keep(std::unique_ptr<Object> object);
    void fail(int curlCode, std::string text);

    HttpTimeouts timeouts;
    std::string libraryName;
    std::unique_ptr<Library> library;  // set once every entry point was found
    std::map<Handle, std::unique_ptr<Object>> objects;
    Handle nextHandle = 1;
    LastResponse last;
};

}  // namespace tankrusch
