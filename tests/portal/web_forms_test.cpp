// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' form plumbing: the visitor's cookie, the CSRF token and the game's query text.
#include <gtest/gtest.h>

#include "portal/web/csrf_guard.h"
#include "portal/web/form_fields.h"

namespace tankrusch::portal::web {
namespace {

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
    for (const Case& c : cases)
        EXPECT_EQ(withCookie(c.header).cookie("tankrusch_csrf"), c.value) << c.header;
}

TEST(WebForms, CsrfTokenComesWithAStrictHttpOnlyCookieAndMustBeRepeated) {
    CsrfGuard guard(true);
    HttpRequest first;
    HttpResponse response;
    std::string token = guard.token(first, response);
    EXPECT_EQ(token.size(), 43u);
    std::string cookie = response.headerValue("Set-Cookie");
    EXPECT_EQ(cookie, "tankrusch_csrf=" + token + "; Path=/; HttpOnly; SameSite=Strict; Secure");

    HttpRequest again = withCookie("tankrusch_csrf=" + token);
    HttpResponse quiet;
    EXPECT_EQ(guard.token(again, quiet), token) << "a visitor keeps the token";
    EXPECT_FALSE(quiet.hasHeader("Set-Cookie"));

    EXPECT_FALSE(guard.accepts(again)) << "no field";
    again.params.emplace("csrf", token);
    EXPECT_TRUE(guard.accepts(again));

    HttpRequest forged = withCookie("tankrusch_csrf=" + token);
    forged.params.emplace("csrf", std::string(43, 'A'));
    EXPECT_FALSE(guard.accepts(forged));
    HttpRequest short_ = withCookie("tankrusch_csrf=abc");
    short_.params.emplace("csrf", "abc");
    EXPECT_FALSE(guard.accepts(short_)) << "only a token the portal could have made";
    HttpResponse replaced;
    EXPECT_NE(guard.token(short_, replaced), "abc");
    EXPECT_TRUE(replaced.hasHeader("Set-Cookie"));
}

TEST(WebForms, TheGamesQueryTextIsLatin1UnlessItIsUtf8) {
    EXPECT_EQ(gameText("k\xE4lle@ek.se"), "k\xC3\xA4lle@ek.se");
    EXPECT_EQ(gameText("k\xC3\xA4lle@ek.se"), "k\xC3\xA4lle@ek.se");
    EXPECT_EQ(echo("\xFF<"), "") << "what cannot be shown is not written back";
}

}  // namespace
}  // namespace tankrusch::portal::web
