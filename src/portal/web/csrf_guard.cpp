// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/csrf_guard.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace tankrusch::portal::web {
namespace {

const std::string cookieName = "tankrusch_csrf";
constexpr std::size_t tokenBytes = 32;

bool wellFormed(const std::string& token) {
    return token.size() ==
               sodium_base64_ENCODED_LEN(tokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING) -
                   1 &&
           std::all_of(token.begin(), token.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

std::string freshToken() {
    unsigned char bytes[tokenBytes];
    randombytes_buf(bytes, sizeof bytes);
    char text[sodium_base64_ENCODED_LEN(tokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes,
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text;
}

}  // namespace

CsrfGuard::CsrfGuard(bool secure) : secure(secure) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string CsrfGuard::token(const HttpRequest& request, HttpResponse& response) const {
    std::string token = request.cookie(cookieName);
    if (wellFormed(token)) return token;
    token = freshToken();
    response.addHeader("Set-Cookie", cookieName + "=" + token +
                                         "; Path=/; HttpOnly; SameSite=Strict" +
                                         (secure ? "; Secure" : ""));
    return token;
}

bool CsrfGuard::accepts(const HttpRequest& request) const {
    std::string cookie = request.cookie(cookieName);
    std::string field = request.hasParam("csrf") ? request.param("csrf") : "";
    return wellFormed(cookie) && cookie.size() == field.size() &&
           sodium_memcmp(cookie.data(), field.data(), cookie.size()) == 0;
}

}  // namespace tankrusch::portal::web
