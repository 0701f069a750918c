// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/csrf_guard.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace tankrusch::portal::web {
namespace {

// Issues and checks form tokens without storing anything per visitor. token() reuses the cookie's
// secret or sets a new one, and returns its keyed MAC for the form; accepts() recomputes that MAC
// from the cookie of the posted request and compares it with the form field. Both go through
// wellFormed() and tokenOf(), so a change to the secret's format or to the key makes forms already
// open fail.
constexpr std::size_t secretBytes = 32;
constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

std::string base64(const unsigned char* bytes, std::size_t size) {
    // The length macro counts the closing NUL, which the resize drops again: 32 bytes need 44,
    // leaving 43 characters.
    std::string text(sodium_base64_ENCODED_LEN(size, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, variant);
    text.resize(text.size() - 1);
    return text;
}

// Matches what freshSecret() makes: 43 characters of the URL-safe alphabet. Any other cookie value
// counts as no secret.
bool wellFormed(const std::string& secret) {
    return secret.size() == sodium_base64_ENCODED_LEN(secretBytes, variant) - 1 &&
           std::all_of(secret.begin(), secret.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

std::string freshSecret() {
    unsigned char bytes[secretBytes];
    randombytes_buf(bytes, sizeof bytes);
    return base64(bytes, sizeof bytes);
}

// "https://www.brisko.example:8443/x" → "https://www.brisko.example:8443".
std::string originOf(const std::string& url) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    // The search starts behind "://" so that its slashes are not taken for the path; with no path,
    // npos makes substr keep the whole URL.
    std::size_t path = url.find('/', scheme + 3);
    std::string origin = url.substr(0, path);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

}  // namespace

CsrfGuard::CsrfGuard(bool secure, std::string publicUrl, std::string key)
    : secure(secure),
      name(secure ? "__Host-tankrusch_csrf" : "tankrusch_csrf"),
      origin(originOf(publicUrl)),
      key(std::move(key)) {
    // Needed before the other libsodium calls; it returns 1, not an error, when the library is
    // already initialised.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    // The parameter was moved from above, so the member has to be measured.
    if (this->key.size() < crypto_auth_hmacsha256_KEYBYTES) {
        throw std::runtime_error("the form key is too short");
    }
}

std::string CsrfGuard::tokenOf(const std::string& secret) const {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(secret.data()),
                                  secret.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return base64(mac, sizeof mac);
}

std::string CsrfGuard::token(const HttpRequest& request, HttpResponse& response) const {
    std::string secret = request.cookie(name);
    // A usable secret is kept, so forms open in several tabs stay valid together.
    if (!wellFormed(secret)) {
        secret = freshSecret();
        response.addHeader("Set-Cookie", name + "=" + secret +
                                             "; Path=/; HttpOnly; SameSite=Strict" +
                                             (secure ? "; Secure" : ""));
    }
    return tokenOf(secret);
}

bool CsrfGuard::sameOrigin(const HttpRequest& request) const {
    std::string site = request.header("Sec-Fetch-Site");
    if (!site.empty() && site != "same-origin" && site != "none") return false;
    std::string from = request.header("Origin");
    // No Origin from older browsers, and "null" where the page's no-referrer policy hides
    // it (Chromium does so for its own forms): then the fetch site and the token decide.
    if (from.empty() || from == "null") return true;
    std::transform(from.begin(), from.end(), from.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (from == origin) return true;
    // The address the browser used, which behind a proxy or on a test port may differ
    // from the public URL.
    std::string host = request.header("Host");
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Host carries no scheme, so both are tried; an empty Host matches nothing.
    return !host.empty() && (from == "http://" + host || from == "https://" + host);
}

bool CsrfGuard::accepts(const HttpRequest& request) const {
    std::string secret = request.cookie(name);
    std::string field = request.param("csrf");
    if (!wellFormed(secret) || !sameOrigin(request)) return false;
    std::string expected = tokenOf(secret);
    // Sizes come first: sodium_memcmp reads expected.size() bytes from both sides, so a shorter
    // field would be read past its end. Its time does not depend on where the bytes differ.
    return field.size() == expected.size() &&
           sodium_memcmp(field.data(), expected.data(), expected.size()) == 0;
}

}  // namespace tankrusch::portal::web
