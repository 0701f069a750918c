// SPDX-License-Identifier: GPL-3.0-or-later
// The route table and the request's decoding, apart from any server.
#include "portal/http/routes.h"

#include <gtest/gtest.h>

#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

TEST(Routes, UnknownPathIs404AndOtherMethodOfAKnownPathIs405) {
    TestPortal portal(Engine::sqlite);
    PortalRoutes routes(*portal.services, web::SiteSettings{});
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* allow;
    } cases[] = {
        {"GET", "/nope", 404, ""},
        {"GET", "/r0002.asp", 405, "POST"},
        {"DELETE", "/reg3.htm", 405, "GET, POST"},
        {"GET", "/regler.htm", 200, ""},
        {"HEAD", "/regler.htm", 200, ""},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.path = c.path;
        HttpResponse response;
        routes.handle(request, response);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(response.headerValue("Allow"), c.allow) << c.method << " " << c.path;
    }
}

TEST(Routes, ParametersArePercentDecodedAndRepeatKeepsTheFirst) {
    HttpRequest request;
    request.addParams("a=x+y%21&b=%zz&c&a=second&=v&d=%4");
    EXPECT_EQ(request.param("a"), "x y!");
    EXPECT_EQ(request.param("b"), "%zz");
    EXPECT_TRUE(request.hasParam("c"));
    EXPECT_EQ(request.param("c"), "");
    EXPECT_EQ(request.param("d"), "%4");
    EXPECT_FALSE(request.hasParam("missing"));
    request.headers = {{"cookie", "x=1; tankrusch=abc"}, {"HOST", "h"}};
    EXPECT_EQ(request.header("Host"), "h");
    EXPECT_EQ(request.cookie("tankrusch"), "abc");
}

}  // namespace
}  // namespace tankrusch::portal::testing
