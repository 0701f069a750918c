// SPDX-License-Identifier: GPL-3.0-or-later
// The route table and the request's decoding, apart from any server.
#include "portal/http/routes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

TEST(Routes, UnknownPathIs404AndOtherMethodOfAKnownPathIs405) {
    TestPortal portal(Engine::sqlite);
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes);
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

HttpResponse healthOf(PortalRoutes& routes) {
    HttpRequest request;
    request.method = "GET";
    request.path = "/healthz";
    HttpResponse response;
    routes.handle(request, response);
    return response;
}

TEST(Routes, HealthIsOkUntilTheHashQueueIsFull) {
    TestPortal portal(Engine::sqlite);
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes);
    auto health = [&routes] { return healthOf(routes); };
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

TEST(Routes, HealthSaysWhenConnectionsNearTheirLimit) {
    TestPortal portal(Engine::sqlite);
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes);
    ConnectionSlots slots(10, 0);
    routes.watchConnections(slots);
    std::vector<ConnectionSlots::Slot> held;
    auto health = [&routes] { return healthOf(routes); };
    for (int i = 0; i < 8; ++i) held.push_back(*slots.take("192.0.2." + std::to_string(i)));
    EXPECT_EQ(health().status, 200);
    held.push_back(*slots.take("192.0.2.9"));
    HttpResponse near = health();
    EXPECT_EQ(near.status, 503);
    EXPECT_EQ(near.body, "connections near the limit: 9 of 10\r\n");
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
