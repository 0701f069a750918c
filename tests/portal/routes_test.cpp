// SPDX-License-Identifier: GPL-3.0-or-later
// The route table and the request's decoding, apart from any server.
#include "portal/http/routes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// An address that leads nowhere, or a method it does not take, gets a page of the site in
// Swedish like every other, not a bare text.
TEST(Routes, UnknownPathIs404AndOtherMethodOfAKnownPathIs405) {
    TestPortal portal(Engine::sqlite);
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes);
    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* allow;
        const char* says;  // in the body
    } cases[] = {
        {"GET", "/nope", 404, "", "<h1>Sidan finns inte</h1>"},
        {"POST", "/nope", 404, "", "<h1>Sidan finns inte</h1>"},
        {"GET", "/r0002.asp", 405, "POST", "<h1>Det går inte att göra så här</h1>"},
        {"DELETE", "/reg3.htm", 405, "GET, POST", "<h1>Det går inte att göra så här</h1>"},
        {"GET", "/regler.htm", 200, "", "<html lang=\"sv\">"},
        {"HEAD", "/regler.htm", 200, "", "<html lang=\"sv\">"},
        {"GET", "/robots.txt", 200, "", "Disallow: /reset\n"},
    };
    for (const Case& c : cases) {
        HttpRequest request;
        request.method = c.method;
        request.path = c.path;
        HttpResponse response;
        routes.handle(request, response);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(response.headerValue("Allow"), c.allow) << c.method << " " << c.path;
        EXPECT_NE(response.body.find(c.says), std::string::npos) << c.method << " " << c.path;
        if (c.status != 200) {
            EXPECT_NE(response.body.find("<html lang=\"sv\">"), std::string::npos) << c.path;
            EXPECT_TRUE(response.headerValue("Content-Type").starts_with("text/html"))
                << c.method << " " << c.path;
        }
    }
}

TEST(Routes, HealthIsOkUntilTheHashQueueIsFull) {
    TestPortal portal(Engine::sqlite);
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes);
    auto health = [&routes] {
        HttpRequest request;
        request.method = "GET";
        request.path = "/healthz";
        HttpResponse response;
        routes.handle(request, response);
        return response;
    };
    EXPECT_EQ(health().status, 200);
    EXPECT_EQ(health().body, "ok\r\n");

    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<int> running{0};
    auto job = [&] {
        return HashJob{"192.0.2.1", [] { return false; },
                       [&] {
                           ++running;
                           std::lock_guard<std::mutex> wait(gate);
                       },
                       [](Dropped) {}};
    };
    ASSERT_TRUE(hashes.submit(job()));
    while (running == 0) std::this_thread::yield();
    ASSERT_TRUE(hashes.submit(job()));
    EXPECT_FALSE(hashes.submit(job())) << "full";
    HttpResponse busy = health();
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body, "hash queue full\r\n");
    EXPECT_FALSE(busy.headerValue("Retry-After").empty());
    closed.unlock();
    hashes.stop();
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
