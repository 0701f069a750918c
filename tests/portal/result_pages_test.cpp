// SPDX-License-Identifier: GPL-3.0-or-later
// What the list page and its JSON say of a competition's result and of the next
// competition, through the routes on a clock the test sets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "portal/http/routes.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Sends hand-built requests straight to the portal's routes and checks the Swedish page text and
// the JSON that come back. A test portal supplies the services and a settable clock, so each
// expected date follows from the clock's starting time and the day offsets added to it. Tests set
// the clock and change competitions or scores through the services first, and then read the effect
// through a route. The table of list page cases builds a separate portal per case, while the other
// tests use the fixture's own.
constexpr long long day = 24 * 3600;

class ResultPagesTest : public ::testing::Test {
  protected:
    ResultPagesTest()
        : portal(Engine::sqlite),
          routes(*portal.services, web::SiteSettings{}, hashes),
          services(*portal.services) {
        services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    }

    // Calls the routes directly and returns the response they filled in. The query is given
    // without its '?' and is set twice, as raw text and through addParams, so that a handler finds
    // it in either form.
    HttpResponse get(const std::string& path, const std::string& query = "") {
        HttpRequest request;
        request.method = "GET";
        request.path = path;
        request.query = query;
        request.addParams(query);
        HttpResponse response;
        routes.handle(request, response);
        return response;
    }

    TestPortal portal;
    // Declared before the routes because members are constructed in declaration order and the
    // routes' constructor is handed this queue.
    HashQueue hashes{1, 1};
    PortalRoutes routes;
    Services& services;
};

TEST_F(ResultPagesTest, ListSaysWhenTheWinnersAreChosenAndWhatComesNext) {
    long long now = portal.clock.time;  // 2027-01-15 08:00 UTC
    struct Case {
        const char* name;
        std::vector<std::pair<long long, long long>> periods;  // from now, in days
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    // The invitation to take part is there only while there is a competition to enter.
    const char* invitation = "registrera din high-score";
    // With now at 2027-01-15, a start 10 days on reads 2027-01-25 and an end 30 days on reads
    // 2027-02-14. A negative start is a competition that has already begun. The texts not shown
    // matter as much: a running competition hides the next one even though one is planned, and
    // "Vinnarna utses nu" must not be confused with "Vinnarna utses när".
    const Case cases[] = {
        {"nothing held or planned",
         {},
         {"Ingen tävling pågår just nu", "Ingen ny tävling är planerad ännu."},
         {"Nästa tävling", invitation}},
        {"one planned",
         {{10, 20}, {40, 50}},
         {"Ingen tävling pågår just nu", "Nästa tävling, T0, börjar den 2027-01-25.", invitation},
         {"planerad"}},
        {"one running",
         {{-1, 30}, {40, 50}},
         {"Vinnarna utses när tävlingen är slut, efter den 2027-02-14.", invitation},
         {"Nästa tävling", "planerad"}},
        {"ended, not closed, none planned",
         {{-30, -1}},
         {"Vinnarna utses nu", "Ingen ny tävling är planerad ännu."},
         {"Vinnarna utses när", invitation}},
    };
    for (const Case& c : cases) {
        // A new portal for each case, since competitions created for one case would otherwise
        // still be there in the next and change what counts as running or planned.
        TestPortal fresh(Engine::sqlite);
        fresh.clock.time = now;
        HashQueue idle(1, 1);
        PortalRoutes pages(*fresh.services, web::SiteSettings{}, idle);
        // Restarts for each case, so the first period is always T0, the name the planned case
        // looks for.
        int number = 0;
        for (auto [from, until] : c.periods) {
            fresh.services->competitions.create("T" + std::to_string(number++), now + from * day,
                                                now + until * day);
        }
        // No competition is named in the query, so the page itself has to settle which one it
        // shows.
        HttpRequest request;
        request.method = "GET";
        request.path = "/";
        HttpResponse page;
        pages.handle(request, page);
        EXPECT_EQ(page.status, 200) << c.name;
        for (const std::string& text : c.shown)
            EXPECT_NE(page.body.find(text), std::string::npos) << c.name << ": " << text;
        for (const std::string& text : c.notShown)
            EXPECT_EQ(page.body.find(text), std::string::npos) << c.name << ": " << text;
    }
}

TEST_F(ResultPagesTest, ClosedCompetitionShowsItsWinnersAboveTheListAndInTheJson) {
    long long start = portal.clock.time;
    long long id = services.competitions.create("Vår", start, start + day).value();
    // The first element spells out std::pair to fix the list's type; the second is converted to
    // it. The lower score is recorded first, so the expected ranking cannot come from the order of
    // recording.
    for (auto [name, score] : {std::pair{"anna", 500}, {"bertil", 900}}) {
        Account account = portal.addAccount(std::string(name) + "@example.se", "GurkaTraktor47");
        services.scores.record(account, scoreFacts(score));
    }
    std::string query = "competition=" + std::to_string(id);
    nlohmann::json running = nlohmann::json::parse(get("/api/scores", query).body);
    EXPECT_TRUE(running["winners"].is_null());
    EXPECT_TRUE(running["competition"]["closed"].is_null());

    // Moves the clock to the exact end of the period, 24 hours after the start. The same instant
    // is expected below as the closing time, 2027-01-16T08:00:00Z.
    portal.clock.time = start + day;
    services.results.close(id);
    // Decided after the close: the list follows, the winners stay.
    services.scores.reject(services.scores.list(false).front().id);

    std::string page = eventually([&] { return get("/", query); },
                                  [](const HttpResponse& r) {
                                      return r.body.find("Vinnare") != std::string::npos;
                                  })
                           .body;
    std::size_t winners = page.find("<caption>Vinnare</caption>");
    std::size_t list = page.find("<caption>Topplista</caption>");
    ASSERT_NE(winners, std::string::npos) << page;
    EXPECT_LT(winners, list);
    // Cuts out the text from the winners' caption to the list's caption, so that a row in the list
    // below cannot satisfy the checks on the winners.
    std::string table = page.substr(winners, list - winners);
    EXPECT_NE(table.find("<td>1</td><td class=\"namn\">Spelare bertil@example.se</td><td "
                         "class=\"tal\">900</td>"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("<td>2</td><td class=\"namn\">Spelare anna@example.se</td>"),
              std::string::npos);
    EXPECT_EQ(page.find("Vinnarna utses"), std::string::npos);
    EXPECT_EQ(page.find("registrera din high-score"), std::string::npos) << "nothing to enter";

    // Waits for the list to be down to one score, which shows that the rejection has reached the
    // JSON. Only then does finding two winners prove that the result outlived it.
    nlohmann::json closed = nlohmann::json::parse(
        eventually([&] { return get("/api/scores", query); },
                   [](const HttpResponse& r) {
                       return nlohmann::json::parse(r.body)["scores"].size() == 1;
                   })
            .body);
    EXPECT_EQ(closed["competition"]["closed"], "2027-01-16T08:00:00Z");
    // Compares parsed values, so the order of keys within an object is free, but the order of the
    // winners in the array counts.
    EXPECT_EQ(closed["winners"],
              nlohmann::json::parse(R"([{"rank": 1, "name": "Spelare bertil@example.se",
                                         "score": 900},
                                        {"rank": 2, "name": "Spelare anna@example.se",
                                         "score": 500}])"));
    EXPECT_EQ(closed["scores"].size(), 1u);
}

TEST_F(ResultPagesTest, TheSiteIconIsThePng) {
    HttpResponse icon = get("/favicon.ico");
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.headerValue("Content-Type"), "image/png");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test for the PNG signature.
    EXPECT_EQ(icon.body.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_NE(get("/").body.find("<link rel=\"icon\" type=\"image/png\" href=\"/favicon.ico\">"),
              std::string::npos);
}

}  // namespace
}  // namespace tankrusch::portal::testing
