// SPDX-License-Identifier: GPL-3.0-or-later
// The game's real submitter (curl, its own threads, the machine's own client facts) against
// a running tankrusch-portal behind a proxy that fails on purpose: the record request meets
// 503, 500, a reset and a hang; the score's reply is lost after the portal took it. Every
// case ends with the score verified by the portal's replay, after as many requests, as far
// apart, as the client's retries make.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/curl/portal_submitter.h"
#include "portal_process.h"
#include "postgres_server.h"
#include "recorded_game.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

using namespace std::chrono_literals;

// What the proxy saw of one path: when each request had arrived, in seconds.
std::vector<double> arrivals(const std::string& log, const std::string& path) {
    std::vector<double> times;
    std::istringstream lines(log);
    double at = 0;
    std::string seen, fault;
    while (lines >> at >> seen >> fault) {
        if (seen == path) times.push_back(at);
    }
    return times;
}

struct FaultCase {
    const char* name;
    std::vector<std::string> faults;  // the proxy's, PATH=FAULT,...
    int presses;                      // OK presses until the score is accepted
    std::size_t scoreRequests;
    // The least time between one record request and the next, in seconds.
    std::vector<double> recordGaps;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordDeliveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"}) {
            unsetenv(proxy);
        }
        folder = ::testing::TempDir() + "/portal-faults-" + std::to_string(getpid()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this));
        std::filesystem::create_directories(folder);
        database = engine() == Engine::postgresql ? PostgresServer::shared().createDatabase()
                                                  : "sqlite:" + folder + "/portal.db";
        expectCommand({"init"});
        expectCommand({"accounts", "add", "anna@example.se", "--name", "Anna", "--confirmed"},
                      "GurkaTraktor47\n");
        // The client reads its own program file: this test program is the build.
        expectCommand({"builds", "add", HostSystemFacts().executablePath()});
        portal = std::make_unique<ServingPortal>(std::vector<std::string>{
            "--database", database, "--field-key", TANKRUSCH_TEST_FIELD_KEY});
    }

    void TearDown() override {
        portal.reset();
        std::filesystem::remove_all(folder);
    }

    CommandResult expectCommand(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--database", database});
        CommandResult result = runPortalCommand(args, input);
        EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
        return result;
    }

    std::string proxyLog() const {
        std::ifstream file(folder + "/proxy.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The score's line of `scores list` once its replay has run.
    std::string scoreLine(std::int32_t score) {
        const std::string key = "\t" + std::to_string(score) + "\t";
        std::string line;
        for (int attempt = 0; attempt < 300; ++attempt) {
            std::string out = expectCommand({"scores", "list"}).out;
            std::size_t at = out.find(key);
            if (at != std::string::npos) {
                line = out.substr(out.rfind('\n', at) + 1);
                line = line.substr(0, line.find('\n'));
                if (line.find("pending") == std::string::npos) return line;
            }
            std::this_thread::sleep_for(50ms);
        }
        return line;
    }

    // The proxy in front of the portal, with these faults.
    std::unique_ptr<PythonHelper> startProxy(const std::vector<std::string>& faults) {
        std::vector<std::string> args{std::to_string(portal->port()), folder + "/proxy.log"};
        args.insert(args.end(), faults.begin(), faults.end());
        return std::make_unique<PythonHelper>(TANKRUSCH_FAULT_PROXY, args);
    }

    // The best score of a game the game's code played, and its record.
    static HighScoreRecord playedScore() {
        static const RecordedGame game = playRecordedGame(1500);
        HighScoreRecord record;
        record.userName = "anna@example.se";
        record.password = "GurkaTraktor47";
        record.highScore = game.score;
        record.playTime = game.playTime;
        record.gameRecord.assign(game.bytes.begin(), game.bytes.end());
        return record;
    }

    virtual Engine engine() const { return Engine::sqlite; }

    std::string folder;
    std::string database;
    std::unique_ptr<ServingPortal> portal;
};

// Each case on each engine: the portal's answers and its replay must not depend on it.
class RecordFaultsTest : public RecordDeliveryTest,
                         public ::testing::WithParamInterface<std::tuple<FaultCase, Engine>> {
  protected:
    Engine engine() const override { return std::get<1>(GetParam()); }
};

TEST_P(RecordFaultsTest, TheScoreEndsVerified) {
    const FaultCase& c = std::get<0>(GetParam());
    std::unique_ptr<PythonHelper> proxy = startProxy(c.faults);
    HighScoreRecord record = playedScore();
    const std::int32_t score = record.highScore;
    ASSERT_GT(score, 50);
    // Short timeouts, so that a hang and a slow reply are given up on soon.
    PortalSubmitter submitter({"http", "127.0.0.1", proxy->port()}, HttpTimeouts{2s, 3s});
    const WaitWhile wait = [](const std::function<bool()>& inFlight) {
        while (inFlight()) std::this_thread::sleep_for(5ms);
    };
    for (int press = 1; press <= c.presses; ++press) {
        record.highScore = score;  // as the dialog sets it before every attempt
        const std::int32_t result = submitter.submitWhile(record, wait);
        EXPECT_EQ(result, press == c.presses ? 0 : -2)
            << "press " << press << ": " << record.replyText;
    }

    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (submitter.records().pending > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    const BackgroundCourier::Counts counts = submitter.records();
    EXPECT_EQ(counts.delivered, 1);
    EXPECT_EQ(counts.pending, 0u);

    const std::string line = scoreLine(score);
    EXPECT_NE(line.find("verified by replay"), std::string::npos) << line;

    const std::string log = proxyLog();
    EXPECT_EQ(arrivals(log, "/r0002.asp").size(), c.scoreRequests) << log;
    const std::vector<double> records = arrivals(log, "/r0002-record");
    ASSERT_EQ(records.size(), c.recordGaps.size() + 1) << log;
    for (std::size_t i = 0; i < c.recordGaps.size(); ++i) {
        EXPECT_GE(records[i + 1] - records[i], c.recordGaps[i] - 0.05) << "gap " << i << "\n"
                                                                       << log;
    }
}

const FaultCase faultCases[] = {
    {"record 503 with Retry-After", {"/r0002-record=status:503:3"}, 1, 1, {3.0}},
    {"record 500, then a reset", {"/r0002-record=status:500,reset"}, 1, 1, {2.0, 4.0}},
    {"record 429 asking less than the backoff", {"/r0002-record=status:429:1"}, 1, 1, {2.0}},
    // Given up after the client's 3 s, then 2 s of backoff.
    {"record hangs", {"/r0002-record=hang:20"}, 1, 1, {5.0}},
    {"score forwarded, then 504", {"/r0002.asp=forward-504"}, 2, 2, {}},
    {"score reply slower than the client waits", {"/r0002.asp=forward-slow:6"}, 2, 2, {}},
};

// Named for the case and the engine: the PostgreSQL ones run in the process that has the
// server.
std::string faultCaseName(const ::testing::TestParamInfo<std::tuple<FaultCase, Engine>>& info) {
    std::string name;
    for (const char* c = std::get<0>(info.param).name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name + (std::get<1>(info.param) == Engine::postgresql ? "_PostgreSQL" : "_SQLite");
}

INSTANTIATE_TEST_SUITE_P(Faults, RecordFaultsTest,
                         ::testing::Combine(::testing::ValuesIn(faultCases),
                                            ::testing::Values(Engine::sqlite, Engine::postgresql)),
                         faultCaseName);

// The player quits while the record hangs at the default timeouts (90 s): the post in flight
// is cancelled, the record tried once more, and the program is not held up for long.
TEST_F(RecordDeliveryTest, QuittingWithARecordInFlightTriesOnceMoreAndDoesNotHang) {
    std::unique_ptr<PythonHelper> proxy = startProxy({"/r0002-record=hang:60"});
    HighScoreRecord record = playedScore();
    auto submitter =
        std::make_unique<PortalSubmitter>(PortalEndpoint{"http", "127.0.0.1", proxy->port()});
    ASSERT_EQ(submitter->submit(record), 0) << record.replyText;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (arrivals(proxyLog(), "/r0002-record").empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(arrivals(proxyLog(), "/r0002-record").size(), 1u) << "the record is in flight";

    const auto quitting = std::chrono::steady_clock::now();
    submitter.reset();
    const auto quitTook = std::chrono::steady_clock::now() - quitting;
    // A second or so to cancel, the last attempt's 3 s: nowhere near the 90 s of a timeout.
    EXPECT_LT(quitTook, 15s);
    EXPECT_EQ(arrivals(proxyLog(), "/r0002-record").size(), 2u) << proxyLog();
    const std::string line = scoreLine(record.highScore);
    EXPECT_NE(line.find("verified by replay"), std::string::npos) << line;
}

}  // namespace
}  // namespace tankrusch::portal::testing
