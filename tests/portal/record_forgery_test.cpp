// SPDX-License-Identifier: GPL-3.0-or-later
// Forged scores against a running tankrusch-portal, each with a record of a game the game's
// own code played and recorded: none of them lists, each is flagged with its reason, and
// the honest one lists as verified by replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "playfield/playfield.h"
#include "portal/http/record_endpoint.h"
#include "portal/replay/record_replayer.h"
#include "portal_process.h"
#include "recorded_game.h"
#include "script.h"
#include "simulation.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Runs a real portal process on a fresh SQLite database for each test. Submissions and records go
// in over HTTP through post(), while accounts, builds and the stored verdicts go through the
// command line program on the same database. A verdict comes from the portal's replay some time
// after the record was accepted, so tests read it through scoreLine(), which polls.
class RecordForgeryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the process id is in the name, so tests run one after another in one process reuse
        // the folder; the removal in TearDown() is what gives the next one an empty database.
        folder = ::testing::TempDir() + "/portal-forgery-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        database = "sqlite:" + folder + "/portal.db";
        // The order matters: init comes before the commands that fill the database, and all of
        // them before the portal starts serving from it. The second argument of expectCommand() is
        // the command's input, here the password that the submissions below repeat.
        expectCommand({"init"});
        expectCommand({"accounts", "add", "anna@example.se", "--name", "Anna", "--confirmed"},
                      "GurkaTraktor47\n");
        expectCommand({"accounts", "add", "bertil@example.se", "--name", "Bertil", "--confirmed"},
                      "Vildhallon-Grus\n");
        std::string program = writeGameProgram(folder);
        expectCommand({"builds", "add", program});
        portal = std::make_unique<ServingPortal>(std::vector<std::string>{
            "--database", database, "--field-key", TANKRUSCH_TEST_FIELD_KEY});
    }

    void TearDown() override {
        // The portal goes first, so that the folder with its database is not deleted while it is
        // still being served.
        portal.reset();
        std::filesystem::remove_all(folder);
    }

    CommandResult expectCommand(std::vector<std::string> args, const std::string& input = "") {
        // The caller's arguments come first and the database option last, so args[0] in the
        // failure message is the command's name. EXPECT is used because ASSERT cannot return from
        // a function with a result; after a failure the caller goes on with whatever the command
        // printed.
        args.insert(args.end(), {"--database", database});
        CommandResult result = runPortalCommand(args, input);
        EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
        return result;
    }

    // The body of an answer of the portal to a POST.
    std::string post(const std::string& path, const std::string& body) {
        // The length is that of the std::string, zero bytes included, which binary records and the
        // zero padding of the oversized one depend on.
        std::string answer =
            rawExchange(portal->port(),
                        "POST " + path +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Content-Type: application/octet-stream\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Skips the four characters of the blank line that ends the header. An answer without one
        // is returned whole, so the caller's comparison fails and shows it.
        std::size_t end = answer.find("\r\n\r\n");
        return end == std::string::npos ? answer : answer.substr(end + 4);
    }

    // Submits, as the game does, then sends the record bound to that submission.
    void submitWithRecord(const GameSubmission& submission, const std::string& record) {
        // One string serves both requests, because a record is matched to its submission by the
        // very same body. The second reply only says that the record was taken: forged records get
        // it too, and the verdict shows up later in scoreLine(). A failed ASSERT leaves this
        // helper, not the calling test.
        std::string form = gameBody(submission);
        ASSERT_EQ(post("/r0002.asp", form), "0\r\n3\r\n");
        ASSERT_EQ(post(recordPath, form + recordSeparator + record), "0\r\n3\r\n");
    }

    // The line of `scores list` for that score and play time, once its replay is done.
    std::string scoreLine(std::int32_t score, std::int32_t playTime, const std::string& email) {
        std::string key =
            "\t" + std::to_string(score) + "\t" + std::to_string(playTime) + " ms\t" + email + "\t";
        std::string line;
        // At most 300 rounds with 50 ms pauses, so 15 s plus the time of the commands. If the
        // replay is still pending then, that line is returned and the caller's check fails with it
        // in the message.
        for (int attempt = 0; attempt < 300; ++attempt) {
            std::string out = expectCommand({"scores", "list"}).out;
            std::size_t at = out.find(key);
            // The score was stored before its record was sent, so a line that is missing now is
            // not worth waiting for.
            if (at == std::string::npos) return "";
            // Backs up to the start of the line, so that the id in front of the key is included.
            // On the first line rfind() gives npos, and npos + 1 wraps to 0, the start of the
            // text.
            line = out.substr(out.rfind('\n', at) + 1);
            line = line.substr(0, line.find('\n'));
            if (line.find("replay pending") == std::string::npos) return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return line;
    }

    // The whole answer (status line, fields and body) to a GET.
    std::string get(const std::string& target, const std::string& fields = "") {
        // Extra fields are pasted in as they are, so each must end with its own "\r\n".
        return rawExchange(portal->port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                               fields + "Connection: close\r\n\r\n");
    }

    std::string folder;
    std::string database;
    std::unique_ptr<ServingPortal> portal;
};

TEST_F(RecordForgeryTest, OnlyTheGameThatWasPlayedLists) {
    // Long enough to be steered: a copy of it is told from a game played alike.
    RecordedGame game = playRecordedGame(12000, 7);
    ASSERT_GT(game.score, 100) << "the player keeps the ball in play";
    // The first half of a real game: well formed, but its replay stops at a lower score. That
    // score is not worked out here, so its case leaves the number out of the expected reason.
    GameRecord half = game.record.firstTicks(game.record.ticks() / 2);
    GameRecord madeUp;  // well formed, but not the game of the claimed score
    for (int tick = 0; tick < 1000; ++tick) {
        // Two updates with default input per tick, 2000 in all. Nothing is steered or served, and
        // the case below expects the replay to reach 0.
        madeUp.addUpdate({});
        madeUp.addUpdate({});
        madeUp.endTick();
    }
    std::string corrupt = game.bytes;
    // XOR with a nonzero value always changes the byte, whatever it was, so this record can never
    // equal the real one.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x5A);

    const std::int32_t s = game.score, t = game.playTime;
    struct Case {
        const char* name;
        GameSubmission submission;
        std::string record;
        std::string state;  // of the line: "listed" or "flagged"
        // Matched from the start of its column, so a beginning is enough: "record malformed: "
        // leaves the parser's detail open. Empty means that the score must be verified.
        std::string reason;
    };
    const std::string reaches = "replay does not reach the score (it reaches ";
    // The cases run in this order against one database. No two share score, play time and account,
    // since scoreLine() finds them by these three: where s is used again, the play time is t + 40
    // or t / 2, or the account is the other one. The played game must come before its copy from
    // the other account, because the earlier submission is the one that lists.
    const Case cases[] = {
        {"the game as played",
         {"anna@example.se", "GurkaTraktor47", s, t},
         game.bytes,
         "listed",
         ""},
        {"a raised score with the real record",
         {"anna@example.se", "GurkaTraktor47", s + 100, t},
         game.bytes,
         "flagged",
         reaches + std::to_string(s) + ")"},
        {"a made-up record",
         {"anna@example.se", "GurkaTraktor47", s + 200, t},
         recordBytes(madeUp),
         "flagged",
         reaches + "0)"},
        {"the real record of a lower score",
         {"anna@example.se", "GurkaTraktor47", s, t + 40},
         recordBytes(half),
         "flagged",
         reaches},
        {"the record for another account",
         {"bertil@example.se", "Vildhallon-Grus", s, t},
         game.bytes,
         "flagged",
         "the same game as another account's score"},
        {"a play time too short for the record",
         {"anna@example.se", "GurkaTraktor47", s, t / 2},
         game.bytes,
         "flagged",
         "record too long for its play time"},
        {"a truncated record",
         {"anna@example.se", "GurkaTraktor47", s + 1, t},
         game.bytes.substr(0, game.bytes.size() / 2),
         "flagged",
         "record malformed: "},
        {"a corrupt record",
         {"anna@example.se", "GurkaTraktor47", s + 2, t},
         corrupt,
         "flagged",
         "record malformed: "},
        {"an oversized record",
         {"anna@example.se", "GurkaTraktor47", s + 3, t},
         game.bytes + std::string(recordLargest, '\0'),
         "flagged",
         "record too large"},
    };
    for (const Case& c : cases) {
        // Each verdict is awaited before the next submission, so the played game is already listed
        // when its copy is judged.
        submitWithRecord(c.submission, c.record);
        std::string line =
            scoreLine(c.submission.score, c.submission.playTime, c.submission.userName);
        EXPECT_NE(line.find("\t" + c.state + "\t"), std::string::npos) << c.name << ": " << line;
        if (c.reason.empty()) {
            // Two tabs in a row mean that the reason column between them is empty.
            EXPECT_NE(line.find("\t\tverified by replay"), std::string::npos)
                << c.name << ": " << line;
        } else {
            EXPECT_NE(line.find("\t" + c.reason), std::string::npos) << c.name << ": " << line;
            EXPECT_EQ(line.find("verified by replay"), std::string::npos) << c.name << ": " << line;
        }
    }
    // None of the forgeries is on the public list; the played game is, once.
    std::string list = expectCommand({"scores", "list"}).out;
    // This output holds flagged scores as well: one line for each of the nine cases and one more.
    // The next check counts in the table of cases, not in the output; together with the checks in
    // the loop it means a single listed score. Both nines must follow the table when a case is
    // added.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1 + 9) << list;
    EXPECT_EQ(std::count_if(cases, cases + 9, [&](const Case& c) { return c.state == "listed"; }),
              1);
}

// Every hit is worth the same, so honest players often end on equal scores: the second
// one's own game is no copy of the first one's.
TEST_F(RecordForgeryTest, TwoPlayersOwnGamesOfEqualScoreBothList) {
    RecordedGame anna = playRecordedGame(400);
    // A score of 0 would be matched by any game without a hit.
    ASSERT_GT(anna.score, 0);
    RecordedGame bertil;
    // Another aim plays another game; some pass the score by a drop's points.
    for (int aim = 4; aim < 40 && bertil.score != anna.score; ++aim)
        bertil = playRecordedGame(5000, aim, anna.score);
    // The search may run out of aims without a match; the test then stops here, since unequal
    // scores would prove nothing.
    ASSERT_EQ(bertil.score, anna.score);
    ASSERT_NE(bertil.bytes, anna.bytes);
    submitWithRecord({"anna@example.se", "GurkaTraktor47", anna.score, anna.playTime}, anna.bytes);
    // Waits for the first verdict, so that this game is already known when the second one is
    // compared with it.
    std::string first = scoreLine(anna.score, anna.playTime, "anna@example.se");
    submitWithRecord({"bertil@example.se", "Vildhallon-Grus", bertil.score, bertil.playTime},
                     bertil.bytes);
    std::string second = scoreLine(bertil.score, bertil.playTime, "bertil@example.se");
    for (const std::string& line : {first, second}) {
        EXPECT_NE(line.find("\tlisted\t"), std::string::npos) << line;
        EXPECT_NE(line.find("verified by replay"), std::string::npos) << line;
    }
}

TEST_F(RecordForgeryTest, TheKeptRecordPlaysTheSameGameAndRendersToVideo) {
    RecordedGame game = playRecordedGame(600);
    submitWithRecord({"anna@example.se", "GurkaTraktor47", game.score, game.playTime}, game.bytes);
    std::string line = scoreLine(game.score, game.playTime, "anna@example.se");
    ASSERT_NE(line.find("verified by replay"), std::string::npos) << line;
    std::string id = line.substr(0, line.find('\t'));

    EXPECT_EQ(expectCommand({"scores", "record", id}).out, game.bytes);
    std::string file = folder + "/game.rec";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the simulator opens it.
    std::ofstream(file, std::ios::binary) << game.bytes;
    // The simulator's last tick reports the submitted score.
    std::string command = std::string(TANKRUSCH_SIM_PROGRAM) + " --record " + file;
    std::string last;
    FILE* sim = popen(command.c_str(), "r");
    ASSERT_NE(sim, nullptr);
    char buffer[65536];
    // Reads to the end of the output, so the simulator is never stopped by a full pipe and
    // pclose() gets its real exit status. Only the latest piece starting with a brace is kept.
    while (fgets(buffer, sizeof buffer, sim)) {
        if (buffer[0] == '{') last = buffer;
    }
    EXPECT_EQ(pclose(sim), 0);
    // The comma ends the number: a score of 120 must not match 1200.
    EXPECT_NE(last.find("\"score\":" + std::to_string(game.score) + ","), std::string::npos)
        << last.substr(0, 200);

    std::string video = folder + "/game.webm";
    CommandResult rendered = expectCommand({"scores", "video", id, video});
    // One frame for each tick of the record.
    EXPECT_NE(rendered.out.find(std::to_string(game.record.ticks()) + " frames"), std::string::npos)
        << rendered.out;
    std::ifstream in(video, std::ios::binary);
    // Zeroed, so a missing or short file compares unequal. There is no terminator, hence the
    // explicit length below.
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "\x1a\x45\xdf\xa3") << "a Matroska/WebM file";
    // Called directly, because expectCommand() would count the expected exit code 1 as a failure.
    EXPECT_EQ(runPortalCommand({"scores", "record", "999", "--database", database}).exitCode, 1);
}

TEST(GameFingerprint, ACopyThatOnlyWaitedLongerBeforeItsServeIsTheSameGame) {
    // Served where the truck starts; the same, served 30 ticks later; driven left first.
    RecordedGame served = scriptedGame("10 keydown space\n12 keyup space\n", 100);
    RecordedGame waited = scriptedGame("40 keydown space\n42 keyup space\n", 130);
    RecordedGame driven =
        scriptedGame("5 keydown left\n25 keyup left\n30 keydown space\n32 keyup space\n", 100);
    // Equal scores rule out the score as the cause of differing fingerprints.
    ASSERT_EQ(served.score, 10);
    ASSERT_EQ(waited.score, 10);
    ASSERT_EQ(driven.score, 10) << "one box hit in each game";
    ASSERT_NE(served.bytes, waited.bytes);

    RecordReplayer replayer;
    auto fingerprint = [&](const RecordedGame& game) {
        // A limit far above what these 100 to 130 ticks need, so no replay is cut short.
        ReplayFindings findings = replayer.replay(game.bytes, 1'000'000);
        EXPECT_EQ(findings.problem, "");
        EXPECT_EQ(findings.score, game.score);
        return findings.fingerprint;
    };
    // Two empty fingerprints would pass the equality check that follows.
    EXPECT_FALSE(fingerprint(served).empty());
    EXPECT_EQ(fingerprint(served), fingerprint(waited));
    EXPECT_NE(fingerprint(served), fingerprint(driven));
}

}  // namespace
}  // namespace tankrusch::portal::testing

namespace tankrusch::portal::testing {
namespace {

TEST_F(RecordForgeryTest, TheListMarksVerifiedScoresAndLinksTheBestGamesVideo) {
    expectCommand({"competition", "new", "Nu", "--start", "2026-01-01", "--end", "2099-12-31"});
    RecordedGame game = playRecordedGame(400);
    submitWithRecord({"anna@example.se", "GurkaTraktor47", game.score, game.playTime}, game.bytes);
    std::string page;
    // Polls for up to 20 s of pauses until the link to the game is on the page; it cannot be there
    // before the replay has verified the score. After a timeout the last page is kept for the
    // failure messages.
    for (int attempt = 0; attempt < 400 && page.find("Se spelet") == std::string::npos; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        page = get("/");
    }
    EXPECT_NE(page.find("Verifierad"), std::string::npos) << page;
    std::size_t link = page.find("/spelet?score=");
    ASSERT_NE(link, std::string::npos) << page;
    // 14 is the length of "/spelet?score=". With the link at 200 and the closing quote at 217, the
    // id is the 3 characters from 214.
    std::string id = page.substr(link + 14, page.find('"', link) - link - 14);
    std::size_t policy = page.find("Content-Security-Policy: ");
    ASSERT_NE(policy, std::string::npos);
    // get() returns the header too, so the policy is cut from its own line there, up to the line
    // end.
    std::string csp = page.substr(policy, page.find("\r\n", policy) - policy);
    EXPECT_NE(csp.find("media-src 'self'"), std::string::npos) << csp;
    EXPECT_EQ(csp.find("script-src"), std::string::npos) << csp;

    std::string watch = get("/spelet?score=" + id);
    EXPECT_NE(watch.find("<video"), std::string::npos) << watch;
    std::string video = get("/spelet.webm?score=" + id);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(video.rfind("HTTP/1.1 200", 0), 0u) << video.substr(0, 300);
    EXPECT_NE(video.find("Content-Type: video/webm"), std::string::npos) << video.substr(0, 300);
    EXPECT_NE(video.find("\r\n\r\n\x1a\x45\xdf\xa3"), std::string::npos) << "a WebM body";
    EXPECT_NE(video.find("Accept-Ranges: bytes"), std::string::npos) << video.substr(0, 300);
    // The body's length: an answer of 1200 bytes with the blank line at 296 leaves 900. The range
    // answers below must name this same total.
    std::size_t size = video.size() - video.find("\r\n\r\n") - 4;
    // A player seeking asks for a part.
    std::string part = get("/spelet.webm?score=" + id, "Range: bytes=1-3\r\n");
    EXPECT_EQ(part.rfind("HTTP/1.1 206", 0), 0u) << part.substr(0, 300);
    EXPECT_NE(part.find("Content-Range: bytes 1-3/" + std::to_string(size)), std::string::npos)
        << part.substr(0, 300);
    // Both ends of a byte range count, starting from 0, so 1-3 is the second to fourth byte of the
    // file's opening four.
    EXPECT_EQ(part.substr(part.find("\r\n\r\n") + 4), "\x45\xdf\xa3");
    // The last valid offset is size - 1, so a range starting at size is the first that cannot be
    // met.
    std::string past =
        get("/spelet.webm?score=" + id, "Range: bytes=" + std::to_string(size) + "-\r\n");
    EXPECT_EQ(past.rfind("HTTP/1.1 416", 0), 0u) << past.substr(0, 300);
    EXPECT_NE(past.find("Content-Range: bytes */" + std::to_string(size)), std::string::npos);
    EXPECT_EQ(get("/spelet.webm?score=999").rfind("HTTP/1.1 404", 0), 0u);
}

}  // namespace
}  // namespace tankrusch::portal::testing
