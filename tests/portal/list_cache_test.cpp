// SPDX-License-Identifier: GPL-3.0-or-later
// The best-score list and its JSON served from memory: made again when what they show
// changes (here or in another process on the same database), revalidated with 304.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "portal/http/request_dispatch.h"
#include "portal/http/routes.h"
#include "portal/store/migrations.h"
#include "portal/web/page_cache.h"
#include "postgres_server.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Fixture with two Services on one database, run once for each engine. The routes are built on the
// first only, so a write through the second reaches the served pages by way of the database, as
// one from another process would. Both use the same manual clock, so time moves only when a test
// moves it.
class ListCacheTest : public ::testing::TestWithParam<Engine> {
  protected:
    void SetUp() override {
        std::string url;
        if (GetParam() == Engine::postgresql) {
            url = PostgresServer::shared().createDatabase();
        } else {
            // A file and not a database in memory, since two separate Database objects have to see
            // the same data.
            folder = std::filesystem::temp_directory_path() /
                     ("tankrusch-list-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
            url = "sqlite:" + folder + "/portal.db";
        }
        // The cheapest hash keeps creating an account quick, as it is done again for each test.
        settings.hashCost = HashCost::minimum();
        settings.fieldKey = testFieldKey();
        settings.requireRecord = false;
        for (auto& instance : instances) {
            instance.database = std::make_unique<Database>(parseDatabaseUrl(url).value(), 2);
            // Only the first instance migrates, and it does so before any Services is built; the
            // second opens a schema that already exists.
            if (&instance == &instances[0]) migrate(*instance.database, 1);
            instance.services = std::make_unique<Services>(*instance.database, clock, settings);
        }
        routes = std::make_unique<PortalRoutes>(serving(), web::SiteSettings{}, hashes);
        serving().builds.add(testBuildChecksum, testBuildSize, "1.0");
        long long start = clock.time;
        // The competition runs for 1000 seconds from the clock's present time; the test of its end
        // moves the clock by just that much.
        competition = serving().competitions.create("Vinter", start, start + 1000).value();
        serving().accounts.create({"anna@example.se", "GurkaTraktor47", "Anna", "", true});
        anna = serving().accounts.find("anna@example.se").value();
    }
    void TearDown() override {
        // The next test in this process has the same pid and so the same path, and must not find
        // this test's data there. With PostgreSQL folder stays empty and nothing is removed.
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    Services& serving() { return *instances[0].services; }
    Services& other() { return *instances[1].services; }  // another process on the database

    // Calls the routes directly, with no socket between, so a test sees the response just as the
    // handler filled it.
    HttpResponse get(const std::string& path,
                     std::vector<std::pair<std::string, std::string>> headers = {}) {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.headers = std::move(headers);
        HttpResponse response;
        routes->handle(request, response);
        return response;
    }

    // Repeats the request until shown holds, for changes that reach the page a little after the
    // write. Callers check the returned response again themselves, so a change that never came
    // fails there.
    HttpResponse getWhen(const std::string& path,
                         const std::function<bool(const HttpResponse&)>& shown) {
        return eventually([&] { return get(path); }, shown);
    }

    struct Instance {
        std::unique_ptr<Database> database;
        std::unique_ptr<Services> services;
    };
    std::string folder;
    ManualClock clock;
    PortalSettings settings;
    // The clock, the settings, the instances and the hash queue stand before routes, which is
    // built on them, so they are destroyed after it.
    Instance instances[2];
    HashQueue hashes{1, 1};
    std::unique_ptr<PortalRoutes> routes;
    long long competition = 0;
    Account anna;
};

TEST_P(ListCacheTest, ListIsMadeAgainOnlyWhenWhatItShowsChanges) {
    for (const char* path : {"/", "/api/scores"}) {
        SCOPED_TRACE(path);
        HttpResponse first = get(path);
        ASSERT_EQ(first.status, 200);
        std::string etag = first.headerValue("ETag");
        EXPECT_FALSE(etag.empty());
        EXPECT_EQ(first.headerValue("Cache-Control"), "public, max-age=2");
        // Nothing was written between the two requests, so the second must carry the same tag.
        EXPECT_EQ(get(path).headerValue("ETag"), etag);

        // A flagged score shows nowhere: the kept list stays.
        serving().scores.record(anna, scoreFacts(4321, false));
        EXPECT_EQ(get(path).headerValue("ETag"), etag);

        // path[1] is the terminating zero for "/" and 'a' for "/api/scores", so the rounds use
        // 5000 and 5001. Both run on one database, and the first round's score is already recorded
        // and rejected there when the second begins.
        std::string score = std::to_string(5000 + (path[1] ? 1 : 0));
        RecordedScore listed = serving().scores.record(anna, scoreFacts(5000 + (path[1] ? 1 : 0)));
        ASSERT_EQ(listed.state, ScoreState::listed);
        // Asked repeatedly, because a request that comes while the list is being made again gets
        // the previous copy.
        HttpResponse after = getWhen(
            path, [&](const HttpResponse& r) { return r.body.find(score) != std::string::npos; });
        EXPECT_NE(after.headerValue("ETag"), etag);
        EXPECT_NE(after.body.find(score), std::string::npos);

        // The operator, from another process, rejects it: shown within the recheck.
        ASSERT_TRUE(other().scores.reject(listed.id));
        HttpResponse rejected = getWhen(
            path, [&](const HttpResponse& r) { return r.body.find(score) == std::string::npos; });
        EXPECT_EQ(rejected.body.find(score), std::string::npos);
    }
}

TEST_P(ListCacheTest, RevalidationGets304WithoutTheBody) {
    HttpResponse first = get("/");
    std::string etag = first.headerValue("ETag");
    std::string modified = first.headerValue("Last-Modified");
    // Checked first because the date cases below rest on it: with a text that is no date they
    // would not test the comparison.
    ASSERT_TRUE(web::parseHttpDate(modified)) << modified;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
    };
    // The etag already has its quotes, so the second case sends "x", W/"..." under a lower-case
    // header name: a list, the weak mark and the case of the name must all be coped with. When a
    // tag is sent, the date beside it is not consulted. A date a minute before the clock is older
    // than the list, and one that cannot be read is ignored; both give the full page.
    const Case cases[] = {
        {"same tag", {{"If-None-Match", etag}}, 304},
        {"among others, weak", {{"if-none-match", "\"x\", W/" + etag}}, 304},
        {"another tag", {{"If-None-Match", "\"other\""}}, 200},
        {"tag wins over date",
         {{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}},
         200},
        {"not modified since", {{"If-Modified-Since", modified}}, 304},
        {"modified since", {{"If-Modified-Since", web::httpDate(clock.time - 60)}}, 200},
        {"a date that is none", {{"If-Modified-Since", "gestern"}}, 200},
    };
    for (const Case& c : cases) {
        HttpResponse response = get("/", c.headers);
        EXPECT_EQ(response.status, c.status) << c.name;
        // Compares both ways: a 304 must have no body, and a 200 must have one.
        EXPECT_EQ(response.body.empty(), c.status == 304) << c.name;
        EXPECT_EQ(response.headerValue("ETag"), etag) << c.name;
    }
}

TEST_P(ListCacheTest, TheEndOfTheCompetitionShowsWithoutAnyWrite) {
    std::string running = get("/").body;
    EXPECT_NE(running.find("Pågår"), std::string::npos);
    // This reaches the end exactly, start + 1000. No row changes, so a cache that only watched for
    // writes would go on showing the competition as running.
    clock.time += 1000;
    std::string ended = getWhen("/", [](const HttpResponse& r) {
                            return r.body.find("Avslutad") != std::string::npos;
                        }).body;
    EXPECT_NE(ended.find("Avslutad"), std::string::npos) << ended;
}

// Unpacks a gzip body with zlib. Failures come back as a short text in brackets, so that the
// comparison with the plain page fails and prints the cause.
std::string inflated(const std::string& packed) {
    z_stream stream{};
    // 15 is the largest window, and the added 16 makes zlib expect a gzip header and trailer in
    // place of its own format.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return "(no zlib)";
    // All output has to fit in this 1 MiB, since inflate is called once with Z_FINISH. A larger
    // page would not reach Z_STREAM_END and would be reported as not gzip.
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&stream, Z_FINISH);
    // Cut to the bytes really written, read from the stream before inflateEnd releases its state.
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "(not gzip)";
}

TEST_P(ListCacheTest, ListsComeGzippedToClientsThatTakeThem) {
    serving().scores.record(anna, scoreFacts(100));
    for (const char* path : {"/", "/api/scores"}) {
        SCOPED_TRACE(path);
        HttpResponse plain = get(path);
        ASSERT_EQ(plain.status, 200);
        // The plain form carries Vary too: a shared cache that stored it must not hand it to
        // clients whose Accept-Encoding asks for the other form.
        EXPECT_EQ(plain.headerValue("Vary"), "Accept-Encoding");
        EXPECT_FALSE(plain.hasHeader("Content-Encoding"));
        struct Case {
            const char* accepted;
            bool gzip;
        };
        // A weight of zero refuses a coding however many decimals it is written with, "*" stands
        // for codings not named, and a named entry outranks it: "*, gzip;q=0" therefore gets the
        // plain form. x-gzip is the old name for gzip, and names match in any case.
        const Case cases[] = {
            {"gzip", true},
            {"deflate, gzip, br", true},
            {"GZIP;q=0.5", true},
            {"*", true},
            {"x-gzip", true},
            {"gzip;q=0", false},
            {"gzip; q=0.000", false},
            {"*;q=0", false},
            {"*, gzip;q=0", false},
            {"deflate, br", false},
            {"", false},
        };
        for (const Case& c : cases) {
            HttpResponse response = get(path, {{"Accept-Encoding", c.accepted}});
            EXPECT_EQ(response.headerValue("Content-Encoding"), c.gzip ? "gzip" : "") << c.accepted;
            EXPECT_EQ(response.headerValue("Vary"), "Accept-Encoding") << c.accepted;
            EXPECT_EQ(c.gzip ? inflated(response.body) : response.body, plain.body) << c.accepted;
            // A tag stands for exact bytes, so the packed form needs one of its own: the tags must
            // be equal when the answer is plain and differ when it is gzip.
            EXPECT_EQ(response.headerValue("ETag") == plain.headerValue("ETag"), !c.gzip)
                << c.accepted;
        }
        HttpResponse packed = get(path, {{"Accept-Encoding", "gzip"}});
        EXPECT_LT(packed.body.size(), plain.body.size());
        // Each form revalidates with its own tag only.
        std::string gzipTag = packed.headerValue("ETag");
        EXPECT_EQ(get(path, {{"Accept-Encoding", "gzip"}, {"If-None-Match", gzipTag}}).status, 304);
        EXPECT_EQ(get(path, {{"If-None-Match", gzipTag}}).status, 200);
        EXPECT_EQ(
            get(path, {{"Accept-Encoding", "gzip"}, {"If-None-Match", plain.headerValue("ETag")}})
                .status,
            200);
    }
}

// A list out of date is made again off the requests: each request meanwhile gets the copy it
// replaces at once, and none makes anything itself.
TEST_P(ListCacheTest, ReadersGetThePreviousListWhileTheNewOneIsMade) {
    // A cache of the test's own, so that it can pass in its own functions for making the page. It
    // watches the same listChanges that a recorded score goes through.
    web::PageCache cache(serving().listChanges, serving().competitions, clock);
    HttpRequest request;
    request.method = "GET";
    request.path = "/";
    std::atomic<int> makes{0}, others{0};
    // started tells the test that the second making has begun; release lets that making finish.
    // Between the two the cache is held in the middle of its work.
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    // The first call answers at once, the second waits for the test. A third would throw from
    // started.set_value(), as a promise takes its value only once.
    auto makeList = [&](const HttpRequest&, HttpResponse& made) {
        if (++makes == 1) {
            made.setContent("first", "text/plain");
            return;
        }
        started.set_value();
        released.wait();
        made.setContent("second", "text/plain");
    };
    // Given to readers that should find a copy: any call is counted and would show in the body.
    auto notThis = [&](const HttpRequest&, HttpResponse& made) {
        ++others;
        made.setContent("not this", "text/plain");
    };
    auto serve = [&] {
        HttpResponse response;
        cache.serve("/", request, response, makeList);
        return response.body;
    };
    ASSERT_EQ(serve(), "first");
    serving().scores.record(anna, scoreFacts(777));
    // This request finds the copy out of date and sets off the new one. Were that made on this
    // thread, the call would never return, because release is set only further down.
    EXPECT_EQ(serve(), "first") << "at once, while the new one is made";
    // Without this wait the readers below could be done before the making had begun.
    started.get_future().wait();
    for (int reader = 0; reader < 3; ++reader) {
        HttpResponse meanwhile;
        cache.serve("/", request, meanwhile, notThis);
        EXPECT_EQ(meanwhile.body, "first");
    }
    release.set_value();
    std::string after = serve();
    // The new copy is put in place by another thread, so it is asked for up to 400 times with 5 ms
    // between, about two seconds.
    for (int i = 0; i < 400 && after != "second"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        after = serve();
    }
    EXPECT_EQ(after, "second");
    // One making for the first copy and one for the change: none of the requests in the loop above
    // set off another.
    EXPECT_EQ(makes, 2);
    EXPECT_EQ(others, 0);
    // The cache is declared before the promises and functions it was given, and so outlives them;
    // it is stopped while they still exist.
    cache.stop();
}

// A first copy that could not be made leaves nobody waiting for it: the next request tries
// again.
TEST_P(ListCacheTest, AListThatCouldNotBeMadeIsTriedAgain) {
    // Renaming the table makes reads of it fail and puts it back afterwards with its rows. Table
    // names cannot be bound as parameters, so they are joined into the statement.
    auto rename = [&](const char* from, const char* to) {
        instances[1].database->write([&](soci::session& sql) {
            sql << "ALTER TABLE " + std::string(from) + " RENAME TO " + to;
        });
    };
    rename("list_version", "list_version_gone");
    HttpResponse failed;
    // Sent through dispatchRequest and not get(), since the status of a request that fails inside
    // the routes is what is checked here.
    dispatchRequest(
        *routes,
        [] {
            HttpRequest request;
            request.method = "GET";
            request.path = "/";
            return request;
        }(),
        failed);
    EXPECT_EQ(failed.status, 500);
    rename("list_version_gone", "list_version");
    EXPECT_EQ(get("/").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, ListCacheTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

// The same moment is turned into text and back. Text after a complete date makes it no date at
// all, and the empty text gives no value and not time zero.
TEST(HttpDate, RoundTripsAndRefusesOtherTexts) {
    EXPECT_EQ(web::httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(web::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_FALSE(web::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT trailing"));
    EXPECT_FALSE(web::parseHttpDate(""));
}

}  // namespace
}  // namespace tankrusch::portal::testing
