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

std::string cookieValue(const httplib::Request& request, const std::string& name) {
    auto headers = request.headers.equal_range("Cookie");
    for (auto header = headers.first; header != headers.second; ++header) {
        const std::string& line = header->second;
        std::size_t at = 0;
        while (at < line.size()) {
            std::size_t end = line.find(';', at);
            if (end == std::string::npos) end = line.size();
            std::size_t start = line.find_first_not_of(' ', at);
            if (start < end && line.compare(start, name.size() + 1, name + "=") == 0)
                return line.substr(start + name.size() + 1, end - start - name.size() - 1);
            at = end + 1;
        }
    }
    return {};
}

CsrfGuard::CsrfGuard(bool secure) : secure(secure) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string CsrfGuard::token(const httplib::Request& request, httplib::Response& response) const {
    std::string token = cookieValue(request, cookieName);
    if (wellFormed(token)) return token;
    token = freshToken();
    response.set_header("Set-Cookie", cookieName + "=" + token +
                                          "; Path=/; HttpOnly; SameSite=Strict" +
                                          (secure ? "; Secure" : ""));
    return token;
}

bool CsrfGuard::accepts(const httplib::Request& request) const {
    std::string cookie = cookieValue(request, cookieName);
    std::string field = request.has_param("csrf") ? request.get_param_value("csrf") : "";
    return wellFormed(cookie) && cookie.size() == field.size() &&
           sodium_memcmp(cookie.data(), field.data(), cookie.size()) == 0;
}

}  // namespace tankrusch::portal::web
