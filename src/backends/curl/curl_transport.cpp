// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/curl/curl_transport.h"

#include <dlfcn.h>

#include <atomic>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

// Only the types and constants come from the header; every function is looked up at run
// time, so nothing links against libcurl. The older protocol option is used on purpose,
// for a library that predates the newer one.
#define CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include "platform/retry_after.h"

namespace tankrusch {

struct CurlTransport::Library {
    void* handle = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
};

namespace {

// What the response body has brought so far.
struct ReceivedBody {
    std::string bytes;
    std::size_t limit = 0;
    bool truncated = false;
};

// Keeps the body up to the limit; stopping there ends the exchange without waiting for
// (or storing) the rest.
size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<ReceivedBody*>(user);
    size_t bytes = size * count;
    size_t room = body->limit - body->bytes.size();
    if (bytes > room) {
        body->bytes.append(data, room);
        body->truncated = true;
        return 0;  // CURLE_WRITE_ERROR, which post() treats as the end of what it wants
    }
    body->bytes.append(data, bytes);
    return bytes;
}

// What the transport reads of the last response's header block: its Content-Length values
// (two that differ make the reply's framing ambiguous: libcurl would read by one of them)
// and its Retry-After.
struct ReceivedHeaders {
    std::vector<std::string> lengths;
    bool conflicting = false;
    std::uint32_t retryAfter = 0;
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// The field's value when the line is a field of that (lowercase) name.
std::optional<std::string_view> fieldValue(std::string_view line, std::string_view name) {
    if (line.size() < name.size()) return std::nullopt;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return std::nullopt;
    }
    return line.substr(name.size());
}

size_t noteHeader(char* data, size_t size, size_t count, void* user) {
    auto* headers = static_cast<ReceivedHeaders*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        *headers = {};  // a new response (after an interim one) starts again
        return size * count;
    }
    if (std::optional<std::string_view> delay = fieldValue(line, "retry-after:")) {
        headers->retryAfter = retryAfterSeconds(*delay);
        return size * count;
    }
    std::optional<std::string_view> values = fieldValue(line, "content-length:");
    if (!values) return size * count;
    // A field may also list several values, separated by commas.
    while (true) {
        std::size_t comma = values->find(',');
        std::string value(trimmed(values->substr(0, comma)));
        for (const std::string& seen : headers->lengths) headers->conflicting |= seen != value;
        headers->lengths.push_back(value);
        if (comma == std::string_view::npos) break;
        values->remove_prefix(comma + 1);
    }
    return size * count;
}

// Called by libcurl while it waits and transfers; a cancelled transport aborts the exchange.
int checkCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// A host name (letters, digits and hyphens in dot-separated labels) or an IPv4 address:
// nothing that a URL would read as a port, user or path, and no blank or control character.
bool isHostName(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = host.find('.', start);
        std::string_view label =
            std::string_view(host).substr(start, end == std::string::npos ? end : end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool isValidAddress(const HttpEndpoint& endpoint) {
    return (endpoint.scheme == "http" || endpoint.scheme == "https") && endpoint.port >= 1 &&
           endpoint.port <= 65535 && isHostName(endpoint.host);
}

bool isValidPath(const std::string& path) {
    return !path.empty() && path.front() == '/' &&
           path.find_first_of(" \r\n#") == std::string::npos;
}

}  // namespace

// One easy handle with its header list, released on every way out.
class CurlTransport::Exchange {
  public:
    Exchange(const Library& lib, HttpOutcome& outcome) : lib(lib), outcome(outcome) {}
    ~Exchange() {
        if (easy) lib.easyCleanup(easy);
        if (headers) lib.slistFreeAll(headers);
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool fail(CURLcode code, std::string text) {
        outcome.failureCode = codeBase + code;
        outcome.failureText = std::move(text);
        return false;
    }

    // Sets one option; a refusal is the outcome's failure.
    template <typename Value>
    bool set(CURLoption option, Value value, const char* name) {
        CURLcode code = lib.easySetopt(easy, option, value);
        if (code == CURLE_OK) return true;
        return fail(code, std::string("curl_easy_setopt ") + name + ": " + lib.easyStrerror(code));
    }

    // HTTP and HTTPS only, through the newer option or else the older one; never unset.
    bool restrictProtocols() {
        if (lib.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK) return true;
        CURLcode code =
            lib.easySetopt(easy, CURLOPT_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
        if (code == CURLE_OK) return true;
        return fail(code, std::string("cannot restrict the request to HTTP and HTTPS: ") +
                              lib.easyStrerror(code));
    }

    const Library& lib;
    HttpOutcome& outcome;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
};

CurlTransport::CurlTransport(HttpTimeouts timeouts, std::string library)
    : timeouts(timeouts), libraryName(std::move(library)) {}

CurlTransport::~CurlTransport() = default;

void CurlTransport::cancel() {
    cancelled = true;
}

HttpTransport::LoadResult CurlTransport::load() {
    LoadResult result;
    result.library = libraryName;
    if (library) return result;
    void* handle = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.missingLibrary = libraryName;
        return result;
    }
    auto candidate = std::make_unique<Library>();
    candidate->handle = handle;
    auto lookUp = [&](auto& entry, const char* name) {
        if (!result.missingFunction.empty()) return;
        void* symbol = dlsym(handle, name);
        if (!symbol) result.missingFunction = name;
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(symbol);
    };
    lookUp(candidate->easyInit, "curl_easy_init");
    lookUp(candidate->easySetopt, "curl_easy_setopt");
    lookUp(candidate->easyPerform, "curl_easy_perform");
    lookUp(candidate->easyGetinfo, "curl_easy_getinfo");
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

HttpOutcome CurlTransport::post(const HttpEndpoint& endpoint, const HttpForm& form,
                                std::size_t replyLimit) {
    HttpOutcome outcome;
    if (!library) {
        outcome.failureCode = codeBase + CURLE_FAILED_INIT;
        outcome.failureText = "libcurl is not loaded";
        return outcome;
    }
    Exchange x(*library, outcome);
    x.easy = library->easyInit();
    if (!x.easy) {
        x.fail(CURLE_FAILED_INIT, "curl_easy_init failed");
        return outcome;
    }
    if (!isValidAddress(endpoint)) {
        x.fail(CURLE_URL_MALFORMAT, "invalid address " + endpoint.scheme + "://" + endpoint.host);
        return outcome;
    }
    outcome.connectionOpened = true;
    if (!isValidPath(endpoint.path)) {
        x.fail(CURLE_URL_MALFORMAT, "invalid object " + endpoint.path);
        return outcome;
    }
    // The port only when it is not the scheme's own, so that Host names it only then.
    int ownPort = endpoint.scheme == "https" ? 443 : 80;
    std::string url = endpoint.scheme + "://" + endpoint.host +
                      (endpoint.port == ownPort ? "" : ":" + std::to_string(endpoint.port)) +
                      endpoint.path;
    x.headers = library->slistAppend(nullptr, form.header.c_str());
    // A body is sent at once, never after an interim "100 Continue".
    curl_slist* withExpect = x.headers ? library->slistAppend(x.headers, "Expect:") : nullptr;
    if (!withExpect) {
        x.fail(CURLE_OUT_OF_MEMORY, "cannot build the request headers");
        return outcome;
    }
    x.headers = withExpect;

    char errorText[CURL_ERROR_SIZE] = {};
    ReceivedBody received;
    received.limit = replyLimit;
    ReceivedHeaders headers;
    bool ready =
        x.restrictProtocols() && x.set(CURLOPT_ERRORBUFFER, errorText, "ERRORBUFFER") &&
        x.set(CURLOPT_URL, url.c_str(), "URL") &&
        x.set(CURLOPT_USERAGENT, form.agent.c_str(), "USERAGENT") &&
        x.set(CURLOPT_HTTPHEADER, x.headers, "HTTPHEADER") &&
        x.set(CURLOPT_NOSIGNAL, 1L, "NOSIGNAL") &&
        x.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()),
              "CONNECTTIMEOUT_MS") &&
        x.set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.exchange.count()), "TIMEOUT_MS") &&
        x.set(CURLOPT_WRITEFUNCTION, &keepBody, "WRITEFUNCTION") &&
        x.set(CURLOPT_WRITEDATA, &received, "WRITEDATA") &&
        x.set(CURLOPT_HEADERFUNCTION, &noteHeader, "HEADERFUNCTION") &&
        x.set(CURLOPT_HEADERDATA, &headers, "HEADERDATA") &&
        x.set(CURLOPT_XFERINFOFUNCTION, &checkCancelled, "XFERINFOFUNCTION") &&
        x.set(CURLOPT_XFERINFODATA, &cancelled, "XFERINFODATA") &&
        x.set(CURLOPT_NOPROGRESS, 0L, "NOPROGRESS") && x.set(CURLOPT_POST, 1L, "POST") &&
        x.set(CURLOPT_POSTFIELDS, form.body.data(), "POSTFIELDS") &&
        x.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.body.size()),
              "POSTFIELDSIZE_LARGE");
    if (!ready) return outcome;
    if (cancelled) {
        x.fail(CURLE_ABORTED_BY_CALLBACK, "cancelled");
        return outcome;
    }

    CURLcode code = library->easyPerform(x.easy);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && received.truncated)) {
        x.fail(code,
               errorText[0] ? std::string(errorText) : std::string(library->easyStrerror(code)));
        return outcome;
    }
    if (headers.conflicting) {
        x.fail(CURLE_WEIRD_SERVER_REPLY, "the reply has two different lengths");
        return outcome;
    }
    long status = 0;
    code = library->easyGetinfo(x.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        x.fail(code, std::string("no response status: ") + library->easyStrerror(code));
        return outcome;
    }
    outcome.responded = true;
    outcome.httpStatus = static_cast<int>(status);
    outcome.body = std::move(received.bytes);
    outcome.retryAfterSeconds = headers.retryAfter;
    return outcome;
}

}  // namespace tankrusch
