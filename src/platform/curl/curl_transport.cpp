/*
 * Performs HTTP exchanges through function pointers that load() fills in, so load() has to succeed
 * before a session can be opened. Sessions, connections and requests sit in one map under integer
 * handles, and each step looks up the handle of the step before it. Nothing touches the network
 * until send(), which blocks on the session's curl handle and stores the response in the request
 * for read(). A failing step returns 0 or false, and the latest recorded failure stays available
 * from lastResponse().
 */
#include "platform/curl/curl_transport.h"

#include <dlfcn.h>

// Only the types and constants come from the header; every function is looked up at run
// time, so nothing links against libcurl.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace tankrusch {

struct CurlTransport::Library {
    void* handle = nullptr;
    CURL* (*easyInit)() = nullptr;
    // Variadic, so arguments are not converted: each call must pass exactly the type curl expects
    // for the option, such as long, a pointer or curl_off_t.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
};

namespace {

// The tag by which find() refuses a handle of the wrong sort, such as a connection passed to
// send().
enum Kind { sessionKind, connectionKind, requestKind };

}  // namespace

// What a request has received of the response body.
struct CurlReceivedBody {
    std::string bytes;  // the first bodyLimit bytes
    // Tells the deliberate stop at the limit from a real write error, as curl reports both with
    // the same code.
    bool truncated = false;
};

// One struct serves all three kinds. Only a session has a non-null `easy`, so copying a connection
// into a request never duplicates the ownership of a curl handle.
struct CurlTransport::Object {
    int kind = sessionKind;
    CURL* easy = nullptr;  // sessions
    std::string agent;     // sessions
    // A handle rather than a pointer: once the session is closed, the lookup in send() fails
    // instead of reaching freed memory.
    Handle session = 0;    // connections, requests (the request's connection's session)
    std::string scheme, host;
    int port = 0;
    std::string verb, object;   // requests
    CurlReceivedBody received;  // requests
    bool sent = false;
};

CurlTransport::CurlTransport(HttpTimeouts timeouts, std::string library)
    : timeouts(timeouts), libraryName(std::move(library)) {}

// Without the library no session can exist, so there is no curl handle to free.
CurlTransport::~CurlTransport() {
    if (!library) return;
    for (auto& [handle, object] : objects) {
        if (object->easy) library->easyCleanup(object->easy);
    }
}

// Succeeds when both missingLibrary and missingFunction stay empty. Calling it again after a
// success does nothing; after a failure it tries everything anew.
HttpTransport::LoadResult CurlTransport::load() {
    LoadResult result;
    result.library = libraryName;
    if (library) return result;
    void* handle = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.missingLibrary = libraryName;
        return result;
    }
    // Filled aside and moved into `library` only when complete, so a non-null `library` means that
    // every entry can be called.
    auto candidate = std::make_unique<Library>();
    candidate->handle = handle;
    auto lookUp = [&](auto& entry, const char* name) {
        // The first missing name is the one reported; later lookups are skipped.
        if (!result.missingFunction.empty()) return;
        void* symbol = dlsym(handle, name);
        if (!symbol) result.missingFunction = name;
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(symbol);
    };
    lookUp(candidate->easyInit, "curl_easy_init");
    lookUp(candidate->easySetopt, "curl_easy_setopt");
    lookUp(candidate->easyPerform, "curl_easy_perform");
    lookUp(candidate->easyStrerror, "curl_easy_strerror");
    lookUp(candidate->slistAppend, "curl_slist_append");
    lookUp(candidate->slistFreeAll, "curl_slist_free_all");
    lookUp(candidate->easyCleanup, "curl_easy_cleanup");
    if (!result.missingFunction.empty()) {
        dlclose(handle);  // the next submission starts again from the library
        return result;
    }
    // Ready for the rest of the run: never unloaded.
    library = std::move(candidate);
    return result;
}

// For example, CURLE_URL_MALFORMAT is 3 and becomes 10003. A later success does not clear the
// entry, so it means something only after a call has failed.
void CurlTransport::fail(int curlCode, std::string text) {
    last.code = codeBase + curlCode;
    last.text = std::move(text);
}

// Null for a closed or unknown handle, for 0 and for a handle of another kind. The pointer holds
// until that handle is closed.
CurlTransport::Object* CurlTransport::find(Handle handle, int kind) {
    auto it = objects.find(handle);
    if (it == objects.end() || it->second->kind != kind) return nullptr;
    return it->second.get();
}

// Handles count up from 1 and are not reused after close(), which leaves 0 free to mean failure.
HttpTransport::Handle CurlTransport::keep(std::unique_ptr<Object> object) {
    Handle handle = nextHandle++;
    objects[handle] = std::move(object);
    return handle;
}

HttpTransport::Handle CurlTransport::openSession(const std::string& agent) {
    if (!library) {
        fail(CURLE_FAILED_INIT, "libcurl is not loaded");
        return 0;
    }
    CURL* easy = library->easyInit();
    if (!easy) {
        fail(CURLE_FAILED_INIT, "curl_easy_init failed");
        return 0;
    }
    auto session = std::make_unique<Object>();
    session->kind = sessionKind;
    session->easy = easy;
    session->agent = agent;
    return keep(std::move(session));
}

HttpTransport::Handle CurlTransport::connect(Handle session, const std::string& scheme,
                                             const std::string& host, int port) {
    if (!find(session, sessionKind)) {
        fail(CURLE_FAILED_INIT, "no session");
        return 0;
    }
    // The host is pasted into the URL in send(), so characters that would end it early, add user
    // data or break the line are refused here. Ports 0 and 65536 both fail.
    if ((scheme != "http" && scheme != "https") || host.empty() || port < 1 || port > 65535 ||
        host.find_first_of("/?#@ \r\n") != std::string::npos) {
        fail(CURLE_URL_MALFORMAT, "invalid address " + scheme + "://" + host);
        return 0;
    }
    auto connection = std::make_unique<Object>();
    connection->kind = connectionKind;
    connection->session = session;
    connection->scheme = scheme;
    connection->host = host;
    connection->port = port;
    return keep(std::move(connection));
}

HttpTransport::Handle CurlTransport::openRequest(Handle connection, const std::string& verb,
                                                 const std::string& object) {
    Object* owner = find(connection, connectionKind);
    if (!owner) {
        fail(CURLE_FAILED_INIT, "no connection");
        return 0;
    }
    // A query after '?' is allowed, but '#' is not: it would begin a fragment, which is not sent
    // to the server.
    if (object.empty() || object.front() != '/' ||
        object.find_first_of(" \r\n#") != std::string::npos) {
        fail(CURLE_URL_MALFORMAT, "invalid object " + object);
        return 0;
    }
    // Copies the address and the session handle, so the request stays usable after its connection
    // is closed. It still needs the session open.
    auto request = std::make_unique<Object>(*owner);
    request->kind = requestKind;
    request->verb = verb;
    request->object = object;
    return keep(std::move(request));
}

namespace {

// Keeps the body up to the limit; stopping there ends the exchange without waiting for
// (or storing) the rest.
size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<CurlReceivedBody*>(user);
    size_t bytes = size * count;
    // Cannot wrap below 0, because the stored bytes never exceed the limit. With 16000 bytes kept,
    // a chunk of 1000 finds room for 384 and ends the transfer; a body of exactly 16384 bytes is
    // not marked truncated.
    size_t room = CurlTransport::bodyLimit - body->bytes.size();
    if (bytes > room) {
        body->bytes.append(data, room);
        body->truncated = true;
        return 0;  // CURLE_WRITE_ERROR, which send() treats as the end of what it wants
    }
    body->bytes.append(data, bytes);
    return bytes;
}

}  // namespace

bool CurlTransport::send(Handle handle, const std::string& header, const std::string& body) {
    Object* request = find(handle, requestKind);
    Object* session = request ? find(request->session, sessionKind) : nullptr;
    // Without a request its opening failed: that failure's description stands.
    if (!request || !session || !library) return false;
    const Library& lib = *library;
    CURL* easy = session->easy;
    // The port only when it is not the scheme's own, so that Host names it only then.
    int ownPort = request->scheme == "https" ? 443 : 80;
    std::string url = request->scheme + "://" + request->host +
                      (request->port == ownPort ? "" : ":" + std::to_string(request->port)) +
                      request->object;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = lib.slistAppend(nullptr, header.c_str());
    // A body is sent at once, never after an interim "100 Continue".
    if (headers) headers = lib.slistAppend(headers, "Expect:");

    lib.easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
    lib.easySetopt(easy, CURLOPT_URL, url.c_str());
    lib.easySetopt(easy, CURLOPT_USERAGENT, session->agent.c_str());
    lib.easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    lib.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    // Connecting counts towards this limit too: with the defaults, a connection that takes 50
    // seconds leaves 40 for the rest.
    lib.easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.exchange.count()));
    lib.easySetopt(easy, CURLOPT_WRITEFUNCTION, &keepBody);
    lib.easySetopt(easy, CURLOPT_WRITEDATA, &request->received);
    // Any other verb is sent as GET and its body is ignored. Both branches set the method, since
    // the curl handle may still hold that of an earlier request.
    if (request->verb == "POST") {
        lib.easySetopt(easy, CURLOPT_POST, 1L);
        // Curl keeps only this pointer, so `body` has to live until the transfer ends. The
        // explicit size lets it contain zero bytes.
        lib.easySetopt(easy, CURLOPT_POSTFIELDS, body.data());
        lib.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        lib.easySetopt(easy, CURLOPT_HTTPGET, 1L);
    }
    request->received = {};
    CURLcode code = headers ? lib.easyPerform(easy) : CURLE_OUT_OF_MEMORY;
    // The curl handle outlives this call, but the header list and errorText do not, so it must let
    // go of both before they vanish.
    lib.easySetopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    lib.easySetopt(easy, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    lib.slistFreeAll(headers);

    // Only the transfer is judged: a reply with an HTTP error status, such as 404, also counts as
    // sent.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && request->received.truncated)) {
        request->sent = true;
        return true;
    }
    // The buffer holds curl's detailed message, but may be left empty; then the general text for
    // the code is used.
    fail(code, errorText[0] ? std::string(errorText) : std::string(lib.easyStrerror(code)));
    return false;
}

// Starts at the first byte on each call, so repeated calls return the same data and a smaller
// buffer gets just the beginning. No terminating zero is added. An empty body gives true with
// bytesRead 0.
bool CurlTransport::read(Handle handle, char* buffer, std::size_t maxBytes,
                         std::size_t& bytesRead) {
    bytesRead = 0;
    Object* request = find(handle, requestKind);
    // Nothing was received: the failure of the opening or the send stands.
    if (!request || !request->sent) return false;
    bytesRead = std::min(maxBytes, request->received.bytes.size());
    std::memcpy(buffer, request->received.bytes.data(), bytesRead);
    return true;
}

HttpTransport::LastResponse CurlTransport::lastResponse() {
    return last;
}

// Closing 0 or a handle already closed does nothing. Closing a session leaves its requests in the
// map: they can no longer be sent, but what they received can still be read.
void CurlTransport::close(Handle handle) {
    auto it = objects.find(handle);
    if (it == objects.end()) return;
    if (it->second->easy && library) library->easyCleanup(it->second->easy);
    objects.erase(it);
}

}  // namespace tankrusch
