// SPDX-License-Identifier: GPL-3.0-or-later
// A soak of honest players: many games of many ways and lengths (the simulation's autopilot
// of many seeds, players of their own ways, players one pixel of aim apart, a truck that
// never moves, games lost at once, long games, slow machines, stalls, dialogs and a clock
// that wraps), from many accounts, each registered by the game's own submission and record
// courier against a running tankrusch-portal, some of them through a proxy that fails on
// purpose. Not one of them may end other than verified by replay: above all, no two
// accounts' games may be taken for the same game.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "backends/curl/background_courier.h"
#include "backends/curl/curl_transport.h"
#include "honest_run.h"
#include "portal_process.h"
#include "postgres_server.h"
#include "protocol/submission.h"
#include "recorded_game.h"
#include "simulation.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

using namespace std::chrono_literals;

struct HonestGame {
    std::string name;
    RecordedGame game;
};

// The games, in the order they are registered; game i is account i % accounts' own.
std::vector<HonestGame> honestGames() {
    std::vector<HonestGame> games;
    auto add = [&](std::string name, RecordedGame game) {
        games.push_back({std::move(name), std::move(game)});
    };
    // Players of their own ways, of lengths from a minute and a half to over ten minutes.
    for (unsigned seed = 0; seed < 160; ++seed) {
        const int ticks = 2'000 + static_cast<int>(seed * 4'700 % 14'000);
        add("own way, seed " + std::to_string(seed), playOwnWayGame(ticks, seed));
    }
    // The simulation's autopilot, which draws its aim afresh for every catch: many seeds, in
    // long games and short ones, some on a clock that wraps during the game.
    for (std::uint32_t seed = 0; seed < 120; ++seed) {
        const int ticks = seed % 3 == 0 ? 4'000 : 16'000 + static_cast<int>(seed);
        const std::uint32_t clockStart = seed % 10 == 7 ? 0xFFFF0000u : 1000;
        add("autopilot, seed " + std::to_string(seed), playAutopilotGame(ticks, seed, clockStart));
    }
    // The one autopilot with every aim from one edge of the truck to the other, a pixel
    // apart, in long games and some short ones: the closest that honest games of different
    // players come.
    for (int aim = -24; aim <= 24; ++aim) {
        add("aim " + std::to_string(aim), playRecordedGame(16'000 + 3 * aim, aim));
        if (aim % 4 == 0)
            add("aim " + std::to_string(aim) + ", short", playRecordedGame(4'000, aim));
    }
    // Nobody steers: the truck stands, or is held against a wall; these lose soon.
    add("truck never moves", scriptedGame("3 keydown space\n5 keyup space\n", 20'000));
    add("truck never moves, again", scriptedGame("3 keydown space\n5 keyup space\n", 20'000));
    add("held against the right wall",
        scriptedGame("2 keydown right\n3 keydown space\n5 keyup space\n", 20'000));
    add("held against the left wall",
        scriptedGame("2 keydown left\n3 keydown space\n5 keyup space\n", 20'000));
    add("launched late, then never moved",
        scriptedGame("300 keydown space\n302 keyup space\n", 20'000));
    // Machines that fall behind, stall or wait in a dialog.
    const int ticks = 6'000;
    add("every tick a little late",
        playTimedGame(ticks, [](int, sim::Simulation& s) { s.clock.advance(38); }));
    add("late ticks every 23", playTimedGame(ticks, [](int tick, sim::Simulation& s) {
            if (tick % 23 == 22) s.clock.advance(170);
        }));
    add("a stall of the process just before the capture",
        playTimedGame(ticks, [](int tick, sim::Simulation& s) {
            if (tick == ticks - 1) s.clock.advance(300'000);
        }));
    add("an hour in a dialog", playTimedGame(ticks, [](int tick, sim::Simulation& s) {
            if (tick != 700) return;
            s.clock.advance(3'600'000);
            s.controller->resumeTiming();
        }));
    return games;
}

// One player's game client: the game's submission and record courier over libcurl, with
// short timeouts so that a hang is given up on soon, and client facts measured quickly (the
// game's own measurement takes seconds of every best score).
struct Player {
    explicit Player(int port)
        : submission(transport, facts, {"http", "127.0.0.1", port}, testFieldKey(), &courier) {}
    BackgroundCourier courier{HttpTimeouts{2s, 3s}, CurlTransport::defaultLibrary};
    CurlTransport transport{HttpTimeouts{2s, 3s}};
    FixedSystemFacts system = fastSystemFacts();
    ClientFacts facts{system};
    Submission submission;
};

class HonestSoakTest : public ::testing::TestWithParam<Engine> {
  protected:
    static constexpr int accounts = 64;

    void SetUp() override {
        for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"})
            unsetenv(proxy);
        folder = ::testing::TempDir() + "/portal-soak-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        database = GetParam() == Engine::postgresql ? PostgresServer::shared().createDatabase()
                                                    : "sqlite:" + folder + "/portal.db";
        command({"init"});
        for (int i = 0; i < accounts; ++i)
            command({"accounts", "add", email(i), "--name", "Spelare " + std::to_string(i),
                     "--confirmed"},
                    password(i) + "\n");
        command({"builds", "add", writeGameProgram(folder)});
        // Every player comes from the loopback address here: more than one address's hour.
        portal = std::make_unique<ServingPortal>(std::vector<std::string>{
            "--database", database, "--field-key", TANKRUSCH_TEST_FIELD_KEY,
            "--submissions-per-address", "5000"});
    }

    void TearDown() override {
        portal.reset();
        std::filesystem::remove_all(folder);
    }

    static std::string email(int i) { return "spelare" + std::to_string(i) + "@example.se"; }
    static std::string password(int i) { return "Gurka" + std::to_string(1000 + 7 * i) + "Tak"; }

    CommandResult command(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--database", database});
        CommandResult result = runPortalCommand(args, input);
        EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
        return result;
    }

    // The rows of `scores list` once no replay is pending, split at its tabs.
    std::vector<std::vector<std::string>> replayedScores() {
        std::vector<std::vector<std::string>> rows;
        for (int attempt = 0; attempt < 1200; ++attempt) {
            rows.clear();
            std::istringstream lines(command({"scores", "list"}).out);
            std::string line;
            std::getline(lines, line);  // the heading
            bool pending = false;
            while (std::getline(lines, line)) {
                std::vector<std::string> cells;
                std::istringstream fields(line);
                for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
                pending = pending || line.find("pending") != std::string::npos;
                rows.push_back(std::move(cells));
            }
            if (!pending) return rows;
            std::this_thread::sleep_for(100ms);
        }
        return rows;
    }

    using Sent = std::map<std::pair<std::string, std::int32_t>, std::string>;

    // How many scores of `sent` (e-mail and score: what was played) ended verified by
    // replay; every score listed must be one of them, and verified, and each listed once.
    int verifiedScores(const Sent& sent) {
        int verified = 0;
        std::set<std::pair<std::string, std::int32_t>> seen;
        for (const std::vector<std::string>& row : replayedScores()) {
            EXPECT_EQ(row.size(), 10u);
            if (row.size() != 10) continue;
            const std::pair<std::string, std::int32_t> key{row[4], std::stoi(row[2])};
            const std::string game = sent.count(key) ? sent.at(key) : "(not sent)";
            EXPECT_EQ(row[9], "verified by replay") << game << ": " << row[8];
            EXPECT_EQ(row[8], "") << game;
            verified += row[9] == "verified by replay";
            seen.insert(key);
        }
        EXPECT_EQ(seen.size(), sent.size()) << "every registered score is listed once";
        return verified;
    }

    std::string folder;
    std::string database;
    std::unique_ptr<ServingPortal> portal;
};

TEST_P(HonestSoakTest, EveryHonestGameEndsVerifiedByReplay) {
    const std::vector<HonestGame> games = honestGames();
    // Half the players reach the portal through the failing proxy: their records meet busy
    // and failing portals and reset connections, a score's answer is lost once after the
    // portal took it, one is answered slowly.
    PythonHelper proxy(TANKRUSCH_FAULT_PROXY,
                       {std::to_string(portal->port()), folder + "/proxy.log",
                        "/r0002-record=status:503:1,pass,reset,status:500,pass,status:429:3,"
                        "pass,pass,reset,reset,status:502,pass,status:503:2",
                        "/r0002.asp=pass,forward-504,pass,pass,forward-slow:4,pass"});
    const int faultFree = portal->port(), faulty = proxy.port();
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < accounts; ++i)
        players.push_back(std::make_unique<Player>(i % 2 ? faulty : faultFree));

    Sent sent;
    int registered = 0, unregistrable = 0, pressedAgain = 0;
    for (std::size_t i = 0; i < games.size(); ++i) {
        const RecordedGame& game = games[i].game;
        if (game.score <= 0) {
            ++unregistrable;  // the game offers no registration of a score of 0
            continue;
        }
        const int account = static_cast<int>(i % accounts);
        HighScoreRecord record;
        record.userName = email(account);
        record.password = password(account);
        record.playTime = game.playTime;
        record.gameRecord.assign(game.bytes.begin(), game.bytes.end());
        // The player presses OK again while the dialog says the portal did not answer.
        std::int32_t result = -2;
        for (int press = 0; press < 3 && result != 0; ++press) {
            record.highScore = game.score;
            result = players[account]->submission.submit(record);
            pressedAgain += press > 0;
        }
        ASSERT_EQ(result, 0) << games[i].name << ": " << record.replyText;
        sent[{email(account), game.score}] = games[i].name;
        ++registered;
    }

    const auto deadline = std::chrono::steady_clock::now() + 120s;
    int delivered = 0, attempts = 0;
    for (auto& player : players) {
        while (player->courier.counts().pending > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        EXPECT_EQ(player->courier.counts().pending, 0u);
        delivered += player->courier.counts().delivered;
        attempts += player->courier.counts().attempts;
    }
    EXPECT_EQ(delivered, registered);

    const int verified = verifiedScores(sent);
    std::cout << games.size() << " games (" << unregistrable << " scored nothing), " << registered
              << " registered from " << accounts << " accounts, " << pressedAgain
              << " OK pressed again, " << attempts << " record posts for " << delivered
              << " records, " << verified << " verified by replay\n";
}

// Whole runs through the game's main loop and dialogs (best games left with F1, worse games
// after the best, "Nej" and registering later from the menu, registrations mid-game, dialogs
// that resume timing, late ticks, a clock that wraps), each run by autopilots of many seeds
// for accounts of their own; what each registration posted goes to the running portal as it
// was posted.
TEST_P(HonestSoakTest, WholeRunsOfManyPlayersEndVerifiedByReplay) {
    CurlTransport transport(HttpTimeouts{5s, 10s});
    ASSERT_TRUE(transport.load().ready());
    Sent sent;
    int runs = 0, registered = 0;
    for (std::uint32_t seed = 0; seed < 16; ++seed) {
        for (const History& history : honestHistories) {
            const int account = runs++ % accounts;
            HonestRun run(100 + seed, email(account), password(account));
            history.play(run);
            ASSERT_FALSE(HasFatalFailure()) << history.name << ", seed " << 100 + seed;
            ASSERT_EQ(run.registered.size(), history.registrations) << history.name;
            for (const auto& [score, record] : run.requests) {
                const HttpEndpoint portalAt{"http", "127.0.0.1", portal->port(), ""};
                HttpEndpoint to = portalAt;
                to.path = score.endpoint.path;
                const HttpOutcome accepted = transport.post(to, score.form, 1000);
                ASSERT_EQ(accepted.body.substr(0, 1), "0") << history.name << ": " << accepted.body;
                to.path = record.endpoint.path;
                const HttpOutcome stored = transport.post(to, record.form, 1000);
                EXPECT_EQ(RecordCourier::judge(stored), RecordCourier::Verdict::delivered)
                    << history.name << ": " << stored.httpStatus << " " << stored.body;
                DecodedForm decoded = decodeSubmissionForm(score.form.body, testFieldKey());
                ASSERT_TRUE(decoded.form) << decoded.problem;
                sent[{email(account), portal::scoreFacts(*decoded.form, "127.0.0.1").score}] =
                    std::string(history.name) + ", seed " + std::to_string(100 + seed);
                ++registered;
            }
        }
    }
    const int verified = verifiedScores(sent);
    std::cout << runs << " runs, " << registered << " registered from " << accounts << " accounts, "
              << verified << " verified by replay\n";
}

INSTANTIATE_TEST_SUITE_P(Engines, HonestSoakTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing
