// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' form plumbing: the visitor's cookie, the CSRF token and the game's query text.
#include <gtest/gtest.h>

#include "portal/web/csrf_guard.h"
#include "portal/web/form_fields.h"

namespace tankrusch::portal::web {
namespace {

// Checks how a cookie is picked out of a request, how the CSRF guard ties a form to its visitor,
// and how the game's text becomes UTF-8. The guard's tests follow one path: token() puts a secret
// into Set-Cookie and returns the token for the form, then a later request brings both back and
// accepts() decides. This helper makes such a request with a single Cookie header, or with none
// when the text is empty.
HttpRequest withCookie(const std::string& cookie) {
    HttpRequest request;
    if (!cookie.empty()) request.headers.emplace_back("Cookie", cookie);
    return request;
}

TEST(WebForms, CookieValueIsTheNamedCookieOnly) {
    struct Case {
        const char* header;
        const char* value;
    } cases[] = {
        {"tankrusch_csrf=abc", "abc"},
        {"a=1; tankrusch_csrf=abc; b=2", "abc"},
        {"xtankrusch_csrf=evil; tankrusch_csrf=abc", "abc"},
        {"tankrusch_csrfx=evil", ""},
        {"a=1;tankrusch_csrf=", ""},
        {"", ""},
    };
    // The lookalikes matter most: "xtankrusch_csrf" ends in the wanted name and "tankrusch_csrfx"
    // begins with it, so a plain text search would return "evil". A cookie with an empty value and
    // a missing cookie both give an empty string.
    for (const Case& c : cases)
        EXPECT_EQ(withCookie(c.header).cookie("tankrusch_csrf"), c.value) << c.header;
}

// Shared by the guards that should agree; the forged token further down comes from a key of the
// same length but other bytes.
const std::string key(32, 'k');

// The secret of a Set-Cookie answer.
std::string secretOf(const HttpResponse& response, const std::string& name) {
    // The answer reads name=secret; attributes. For "tankrusch_csrf", 14 characters, the secret
    // starts at 15; with the semicolon at 58 its length is 58 - 14 - 1 = 43.
    std::string cookie = response.headerValue("Set-Cookie");
    return cookie.substr(name.size() + 1, cookie.find(';') - name.size() - 1);
}

TEST(WebForms, CsrfTokenIsBoundToTheVisitorsSecretByThePortalsKey) {
    CsrfGuard guard(false, "http://127.0.0.1:8080", key);
    HttpRequest first;
    HttpResponse response;
    std::string token = guard.token(first, response);
    std::string cookie = response.headerValue("Set-Cookie");
    std::string secret = secretOf(response, "tankrusch_csrf");
    EXPECT_EQ(cookie, "tankrusch_csrf=" + secret + "; Path=/; HttpOnly; SameSite=Strict");
    EXPECT_EQ(secret.size(), 43u);
    EXPECT_NE(token, secret) << "the form carries a token made from the secret, not the secret";

    // The next visit brings the secret back. It must give the same token and no new cookie, or a
    // form already open in another tab would stop working.
    HttpRequest again = withCookie("tankrusch_csrf=" + secret);
    HttpResponse quiet;
    EXPECT_EQ(guard.token(again, quiet), token) << "a visitor keeps the token";
    EXPECT_FALSE(quiet.hasHeader("Set-Cookie"));
    EXPECT_FALSE(guard.accepts(again)) << "no field";
    // The same request was refused a moment ago with the cookie alone; the field is what makes the
    // difference.
    again.params.emplace("csrf", token);
    EXPECT_TRUE(guard.accepts(again));

    // What an attacker can make up: a secret of its own in the cookie with itself, or with
    // a token of another key, in the field.
    std::string planted(43, 'A');
    HttpResponse other;
    std::string otherToken = CsrfGuard(false, "http://127.0.0.1:8080", std::string(32, 'x'))
                                 .token(withCookie("tankrusch_csrf=" + planted), other);
    // The planted secret has the full 43 characters, so its length is no reason to refuse it. The
    // three fields are that secret itself, its token under the other key, and a genuine token that
    // belongs to a different secret.
    for (const std::string& field : {planted, otherToken, token}) {
        HttpRequest forged = withCookie("tankrusch_csrf=" + planted);
        forged.params.emplace("csrf", field);
        EXPECT_FALSE(guard.accepts(forged)) << field;
    }
    // Field and cookie agree here, yet three characters are no secret the guard would issue. Such
    // a visitor gets a new cookie instead of being stuck with the bad one.
    HttpRequest short_ = withCookie("tankrusch_csrf=abc");
    short_.params.emplace("csrf", "abc");
    EXPECT_FALSE(guard.accepts(short_));
    HttpResponse replaced;
    guard.token(short_, replaced);
    EXPECT_TRUE(replaced.hasHeader("Set-Cookie")) << "a malformed secret is replaced";
}

TEST(WebForms, OverTlsTheCookieIsSecureWithTheHostPrefix) {
    // With the first argument true the cookie gains the prefix and the Secure attribute. Browsers
    // take a __Host- cookie only with Secure, Path=/ and no Domain, so dropping one of these would
    // lose the cookie.
    CsrfGuard guard(true, "https://www.brisko.example", key);
    HttpResponse response;
    std::string token = guard.token(HttpRequest{}, response);
    std::string secret = secretOf(response, "__Host-tankrusch_csrf");
    EXPECT_EQ(response.headerValue("Set-Cookie"),
              "__Host-tankrusch_csrf=" + secret + "; Path=/; HttpOnly; SameSite=Strict; Secure");
    // Secret and token are the right ones; the cookie's name alone gets this request refused.
    HttpRequest plainName = withCookie("tankrusch_csrf=" + secret);
    plainName.params.emplace("csrf", token);
    EXPECT_FALSE(guard.accepts(plainName)) << "a cookie without the prefix any host could set";
    HttpRequest prefixed = withCookie("__Host-tankrusch_csrf=" + secret);
    prefixed.params.emplace("csrf", token);
    EXPECT_TRUE(guard.accepts(prefixed));
}

TEST(WebForms, APostedFormMustComeFromThePortalsOwnPage) {
    CsrfGuard guard(true, "https://www.brisko.example", key);
    HttpResponse response;
    std::string token = guard.token(HttpRequest{}, response);
    std::string secret = secretOf(response, "__Host-tankrusch_csrf");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        bool accepted;
    };
    // A header that is absent counts against nobody, but either one can refuse the form. Origin
    // may match the configured address, whatever its capitals, or the request's own Host; the port
    // counts. An Origin of "null" says nothing, so Sec-Fetch-Site settles it.
    const Case cases[] = {
        {"neither header (an older browser)", {}, true},
        {"same origin",
         {{"Origin", "https://www.brisko.example"}, {"Sec-Fetch-Site", "same-origin"}},
         true},
        {"origin in capitals", {{"Origin", "HTTPS://WWW.Brisko.example"}}, true},
        {"the address the browser used",
         {{"Host", "127.0.0.1:8443"}, {"Origin", "https://127.0.0.1:8443"}},
         true},
        {"typed by the visitor", {{"Sec-Fetch-Site", "none"}}, true},
        {"another site", {{"Origin", "https://evil.example"}}, false},
        {"another port", {{"Origin", "https://www.brisko.example:444"}}, false},
        {"origin hidden by the no-referrer policy",
         {{"Origin", "null"}, {"Sec-Fetch-Site", "same-origin"}},
         true},
        {"hidden origin from another site",
         {{"Origin", "null"}, {"Sec-Fetch-Site", "cross-site"}},
         false},
        {"cross-site", {{"Sec-Fetch-Site", "cross-site"}}, false},
        {"same-site neighbour", {{"Sec-Fetch-Site", "same-site"}}, false},
        {"same origin but cross-site fetch",
         {{"Origin", "https://www.brisko.example"}, {"Sec-Fetch-Site", "cross-site"}},
         false},
    };
    for (const Case& c : cases) {
        // Cookie and token are valid in every case, so the outcome depends on the added headers.
        HttpRequest request = withCookie("__Host-tankrusch_csrf=" + secret);
        for (const auto& header : c.headers) request.headers.push_back(header);
        request.params.emplace("csrf", token);
        EXPECT_EQ(guard.accepts(request), c.accepted) << c.name;
    }
}

TEST(WebForms, TheGamesQueryTextIsLatin1UnlessItIsUtf8) {
    // E4 followed by "l" is not valid UTF-8, so the byte is read as Latin-1 and becomes C3 A4.
    // Text that is already UTF-8 must stay as it is: converted again, C3 A4 would turn into C3 83
    // C2 A4.
    EXPECT_EQ(gameText("k\xE4lle@ek.se"), "k\xC3\xA4lle@ek.se");
    EXPECT_EQ(gameText("k\xC3\xA4lle@ek.se"), "k\xC3\xA4lle@ek.se");
    // FF occurs nowhere in UTF-8, and the whole text is dropped for it, not just that byte.
    EXPECT_EQ(echo("\xFF<"), "") << "what cannot be shown is not written back";
}

}  // namespace
}  // namespace tankrusch::portal::web
