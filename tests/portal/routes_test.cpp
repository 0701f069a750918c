// SPDX-License-Identifier: GPL-3.0-or-later
// The route table and the request's decoding, apart from any server.
#include "portal/http/routes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "portal/http/record_endpoint.h"
#include "portal/http/submission_endpoint.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// An address that leads nowhere, or a method it does not take, gets a page of the site in
// Swedish like every other, not a bare text.
TEST(Routes, UnknownPathIs404AndOtherMethodOfAKnownPathIs405) {
    // HEAD goes through the same checks as GET, so `handle` is expected to leave the page in the
    // body for it too.
    TestPortal portal(Engine::sqlite);
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes);
    // An empty `allow` expects no methods to be named, as for a found page or a 404. A 405 must
    // list what the path does take, compared as exact text, so the order "GET, POST" counts.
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
        // Only the refusals must be HTML pages of the site here, since /robots.txt answers 200
        // with text of its own. Just the start of the content type is compared, so a charset may
        // follow.
        if (c.status != 200) {
            EXPECT_NE(response.body.find("<html lang=\"sv\">"), std::string::npos) << c.path;
            EXPECT_TRUE(response.headerValue("Content-Type").starts_with("text/html"))
                << c.method << " " << c.path;
        }
    }
}

// The video page is kept in memory, but only while nothing it shows has changed.
TEST(Routes, TheVideoPageFollowsTheNameAndTheStateOfItsScore) {
    TestPortal portal(Engine::sqlite);
    PortalRoutes routes(*portal.services, web::SiteSettings{});
    Services& services = *portal.services;
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    long long id = services.scores.record(anna, scoreFacts(500)).id;
    services.videos.store(id, "a video");
    // Each call starts with a fresh request and response, so whatever carries over between calls
    // is kept by `routes` or the database.
    auto page = [&routes](const std::string& query) {
        HttpRequest request;
        request.method = "GET";
        request.path = "/spelet";
        request.addParams(query);
        HttpResponse response;
        routes.handle(request, response);
        return response;
    };
    HttpResponse shown = page("score=" + std::to_string(id));
    EXPECT_EQ(shown.status, 200);
    EXPECT_NE(shown.body.find("Spelare anna@example.se: 500 poäng"), std::string::npos);
    EXPECT_NE(shown.body.find("sista tre minuter"), std::string::npos);
    EXPECT_EQ(page("score=" + std::to_string(id)).body, shown.body);

    // Until now the page showed the address as the name. The row is changed with plain SQL, and
    // the same `routes` must then show the new name instead of a kept page.
    services.database.write([&](soci::session& sql) {
        sql << "UPDATE accounts SET display_name = 'Anna A' WHERE id = :i", soci::use(anna.id);
    });
    EXPECT_NE(page("score=" + std::to_string(id)).body.find("Anna A: 500 poäng"),
              std::string::npos);
    services.scores.reject(id);
    EXPECT_EQ(page("score=" + std::to_string(id)).status, 404) << "no longer listed";
    // An unknown number, text, an empty value, a negative number and no parameter at all must end
    // alike in 404.
    for (const char* query : {"score=999", "score=x", "score=", "score=-1", ""})
        EXPECT_EQ(page(query).status, 404) << query;
}

// The picture before the video plays is drawn once from the score's record, for a listed
// score with a video only; a portal without a painter offers none.
TEST(Routes, TheVideosPosterIsDrawnOnceFromTheRecordOfAListedScore) {
    // Counts its calls and repeats the record in its answer, so the test can see both how often it
    // drew and from what.
    struct Painter final : VideoPoster {
        std::atomic<int> drawn = 0;
        std::string poster(std::string_view record) override {
            ++drawn;
            return "PNG of " + std::string(record);
        }
    } painter;
    TestPortal portal(Engine::sqlite);
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes, &painter);
    // Shares the services but has no painter, so a difference between the two comes from the
    // painter alone.
    PortalRoutes without(*portal.services, web::SiteSettings{});
    Services& services = *portal.services;
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    long long id = services.scores.record(anna, scoreFacts(500)).id;
    services.records.attach(id, anna.id, "the record");
    auto get = [id](PortalRoutes& from, const char* path) {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.addParams("score=" + std::to_string(id));
        HttpResponse response;
        from.handle(request, response);
        return response;
    };
    // The score is listed and has its record, but the picture is offered only beside a video.
    EXPECT_EQ(get(routes, "/spelet.png").status, 404) << "no video yet";
    services.videos.store(id, "a video");
    for (int time = 0; time < 2; ++time) {
        HttpResponse poster = get(routes, "/spelet.png");
        EXPECT_EQ(poster.status, 200);
        EXPECT_EQ(poster.headerValue("Content-Type"), "image/png");
        EXPECT_EQ(poster.body, "PNG of the record");
    }
    // Three requests so far, one refused and two answered, come to one drawing.
    EXPECT_EQ(painter.drawn, 1);
    EXPECT_NE(get(routes, "/spelet").body.find("poster=\"/spelet.png?score="), std::string::npos);
    EXPECT_EQ(get(without, "/spelet").body.find("poster="), std::string::npos);
    EXPECT_EQ(get(without, "/spelet.png").status, 404);
    // The picture has already been drawn and served, yet rejecting the score must withdraw it.
    services.scores.reject(id);
    EXPECT_EQ(get(routes, "/spelet.png").status, 404) << "no longer listed";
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
    // The test holds the gate, so the running job stops at its own lock and keeps the worker busy
    // until `closed` is released.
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
    // The worker must have taken this job before the next is submitted. While it still waits it
    // fills the only waiting place, and the second `submit` would be refused.
    ASSERT_TRUE(hashes.submit(job()));
    while (running == 0) std::this_thread::yield();
    ASSERT_TRUE(hashes.submit(job()));
    EXPECT_FALSE(hashes.submit(job())) << "full";
    HttpResponse busy = health();
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body, "hash queue full\r\n");
    EXPECT_FALSE(busy.headerValue("Retry-After").empty());
    // Opened before `stop`, since the held job cannot end otherwise. The jobs refer to `gate` and
    // `running`, which are destroyed before the queue, so the queue is stopped while they still
    // exist.
    closed.unlock();
    hashes.stop();
}

// The record of an accepted score is bound by its submission's very bytes, so it never
// waits for a password hash: a full hash queue turns the submission away, not its record.
TEST(Routes, TheRecordOfAnAcceptedScoreIsTakenWhileTheHashQueueIsFull) {
    TestPortal portal(Engine::sqlite, true);
    portal.addAccount("anna@example.se", "GurkaTraktor47");
    HashQueue hashes(1, 1);
    PortalRoutes routes(*portal.services, web::SiteSettings{}, hashes);
    // Only builds the request, because it is needed both for `handle` and for asking `hashes`
    // without handling it.
    auto post = [&routes](const char* path, const std::string& body) {
        HttpRequest request;
        request.method = "POST";
        request.path = path;
        request.body = body;
        request.clientAddress = "192.0.2.1";
        return request;
    };
    std::string form = gameBody({"anna@example.se", "GurkaTraktor47"});
    HttpResponse accepted;
    routes.handle(post(submissionPath, form), accepted);
    ASSERT_EQ(accepted.body, "0\r\n3\r\n");

    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<int> running{0};
    auto job = [&] {
        return HashJob{"192.0.2.9", [] { return false; },
                       [&] {
                           ++running;
                           std::lock_guard<std::mutex> wait(gate);
                       },
                       [](Dropped) {}};
    };
    ASSERT_TRUE(hashes.submit(job()));
    while (running == 0) std::this_thread::yield();
    ASSERT_TRUE(hashes.submit(job()));
    ASSERT_FALSE(hashes.submit(job())) << "full";

    // The submission's very bytes, the separator and then the record. Both requests carry the same
    // password, yet only the submission may ask for a hash.
    HttpRequest record = post(recordPath, form + recordSeparator + "record");
    EXPECT_TRUE(routes.hashes(post(submissionPath, form)));
    EXPECT_FALSE(routes.hashes(record)) << "no password to hash";
    HttpResponse taken;
    // Both jobs are still held, so a record that needed the queue could not get the answer
    // expected here, the same one the submission got.
    routes.handle(record, taken);
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.body, "0\r\n3\r\n");
    // Only one score was accepted, so the front of the list is that one. What is stored is the
    // part after the separator, without the form.
    EXPECT_EQ(portal.services->records.find(portal.services->scores.list(false).front().id),
              "record");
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
    // Eight of ten leave the answer at 200 and the ninth turns it to 503, before the limit itself
    // is reached. `held` keeps the slots taken meanwhile.
    for (int i = 0; i < 8; ++i) held.push_back(*slots.take("192.0.2." + std::to_string(i)));
    EXPECT_EQ(health().status, 200);
    held.push_back(*slots.take("192.0.2.9"));
    HttpResponse near = health();
    EXPECT_EQ(near.status, 503);
    EXPECT_EQ(near.body, "connections near the limit: 9 of 10\r\n");
}

TEST(Routes, ParametersArePercentDecodedAndRepeatKeepsTheFirst) {
    HttpRequest request;
    // `+` becomes a space and %21 an exclamation mark, while %zz and the cut-off %4 are no valid
    // escapes and stay as written. The second `a` is ignored, so `a` reads "x y!".
    request.addParams("a=x+y%21&b=%zz&c&a=second&=v&d=%4");
    EXPECT_EQ(request.param("a"), "x y!");
    EXPECT_EQ(request.param("b"), "%zz");
    EXPECT_TRUE(request.hasParam("c"));
    EXPECT_EQ(request.param("c"), "");
    EXPECT_EQ(request.param("d"), "%4");
    EXPECT_FALSE(request.hasParam("missing"));
    // Header names match whatever their case: HOST answers to Host, and `cookie` finds the
    // lower-case header. The cookie is found after another one and without the space before it.
    request.headers = {{"cookie", "x=1; tankrusch=abc"}, {"HOST", "h"}};
    EXPECT_EQ(request.header("Host"), "h");
    EXPECT_EQ(request.cookie("tankrusch"), "abc");
}

}  // namespace
}  // namespace tankrusch::portal::testing
