// SPDX-License-Identifier: GPL-3.0-or-later
// The tankrusch-sim program itself: exit statuses, the one-line errors and the output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/png.h"
#include "gfx/screen.h"
#include "protocol/game_record.h"
#include "resources/embedded_resources.h"
#include "simulation.h"

namespace tankrusch {
namespace {

namespace fs = std::filesystem;

// The status stays -1 unless the program exited by itself, so a crash matches none of the statuses
// the tests expect.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh folder per test, removed again when the test ends.
struct Scratch {
    // Works only while a test is running, since the folder is named after the current test. The
    // process id keeps parallel runs apart.
    Scratch()
        : path(fs::temp_directory_path() /
               ("tankrusch-sim-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // An earlier process with the same id may have left a folder behind; its files must not
        // pass for this test's output.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Lets a Scratch be passed straight to runSim, which takes a path.
    operator const fs::path&() const { return path; }
    fs::path operator/(const std::string& name) const { return path / name; }
    std::string string() const { return path.string(); }

    fs::path path;
};

// A file that cannot be opened gives an empty string, so a missing frame fails a size check rather
// than stopping the test with an exception.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The arguments go to the shell as they are: callers quote their own paths and may use shell
// syntax such as $(...). The output lands in dir under "out" and "err", and each run overwrites
// the files of the one before.
Result runSim(const std::string& arguments, const fs::path& dir) {
    const std::string command = std::string("'") + TANKRUSCH_SIM_PROGRAM + "' " + arguments +
                                " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() +
                                "'";
    Result r;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit status, so it has to be unpacked; a program
    // ended by a signal has no exit status and gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    return r;
}

// A final newline adds no extra line, so "a\n" counts as one line and an empty text as none. The
// tests rely on this when they compare line counts with tick counts.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST(SimProgram, BadInputGivesOneLineOnStderrNothingOnStdoutAndStatusTwo) {
    const Scratch dir;
    std::ofstream(dir / "bad.txt") << "1 keydown space\n\n7 keydown banana\n";
    // Each case pairs arguments with a text its error must contain. 4294967296 is one more than 32
    // bits hold. The printf case puts a real newline into an argument, which must come out as "?"
    // for the error to stay on one line. Read as a record, bad.txt starts with the character '1',
    // whose code is 49, hence the version in that message.
    const struct {
        std::string arguments;
        std::string mentions;
    } cases[] = {
        {"--ticks -1", "--ticks"},
        {"--ticks", "--ticks"},
        {"--clock-start 4294967296", "--clock-start"},
        {"--frobnicate", "--frobnicate"},
        {"\"$(printf 'two\\nlines')\"", "two?lines"},
        {"--script '" + (dir / "missing.txt").string() + "'", "missing.txt"},
        {"--script '" + dir.string() + "'", "cannot read script"},
        {"--script '" + (dir / "bad.txt").string() + "'", "line 3"},
        {"--record '" + (dir / "missing.rec").string() + "'", "cannot read record"},
        {"--record '" + (dir / "bad.txt").string() + "'", "unknown record version 49"},
        {"--script a --record b", "exclude each other"},
        {"--record a --write-record b", "--write-record"},
    };
    for (const auto& c : cases) {
        const Result r = runSim(c.arguments, dir);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        // Exactly one line: neither silence nor a usage text after the error will do.
        EXPECT_EQ(lines(r.err).size(), 1u) << c.arguments << ": " << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

TEST(SimProgram, HelpPrintsTheOptionsAndTheScriptFormat) {
    const Scratch dir;
    // The last case shows that --help is still honoured after another option.
    for (const char* flag : {"--help", "-h", "--ticks 5 --help"}) {
        const Result r = runSim(flag, dir);
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.err, "") << flag;
        for (const char* mentioned :
             {"--ticks", "--script", "--record", "--write-record", "--clock-start", "--frames",
              "--autopilot", "keydown", "keyup", "f1", "late", "0x41"})
            EXPECT_NE(r.out.find(mentioned), std::string::npos) << flag << ": " << mentioned;
    }
}

TEST(SimProgram, PrintsOneObjectPerTickWithEveryKey) {
    const Scratch dir;
    std::ofstream(dir / "s.txt") << "1 keydown space\n";
    const Result r = runSim("--ticks 3 --script '" + (dir / "s.txt").string() + "'", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 3u);
    // Nested keys are listed beside the outer ones, since the check searches the line as text and
    // does not look at where a key sits.
    const char* keys[] = {"tick",         "clock",
                          "frameCount",   "drawn",
                          "gameOver",     "score",
                          "lives",        "level",
                          "ballSpeed",    "hitsUntilSpeedUp",
                          "jug",          "tamper",
                          "truck",        "velocity",
                          "sticky",       "glue",
                          "groundBounce", "extraBallRequested",
                          "blink",        "balls",
                          "stepX",        "stepY",
                          "stuck",        "dead",
                          "boxes",        "drop",
                          "kind",         "idle",
                          "splashing",    "splashCountdown",
                          "sprites",      "sounds",
                          "frameCrc"};
    for (const std::string& line : out) {
        EXPECT_EQ(line.front(), '{');
        EXPECT_EQ(line.back(), '}');
        // The quotes and the colon keep a key from being found inside a longer one, such as "glue"
        // in a name that ends with it.
        for (const char* key : keys)
            EXPECT_NE(line.find(std::string("\"") + key + "\":"), std::string::npos) << key;
    }
    // The first tick comes 5 after the clock's start and the next 35 later, which gives 5 and then
    // 40.
    EXPECT_NE(out[0].find("\"tick\":0,\"clock\":5,"), std::string::npos) << out[0];
    EXPECT_NE(out[0].find("\"drawn\":false"), std::string::npos);
    EXPECT_NE(out[0].find("\"sounds\":[127]"), std::string::npos);
    EXPECT_NE(out[1].find("\"clock\":40,"), std::string::npos);
    EXPECT_NE(out[1].find("\"drawn\":true"), std::string::npos);
    // The key goes down in tick 1, and its effect is looked for in the tick after.
    EXPECT_NE(out[2].find("\"sticky\":false"), std::string::npos) << "space launched";
}

TEST(SimProgram, ClockStartWrapsAndZeroTicksPrintsNothing) {
    const Scratch dir;
    // The start plus 5 is 4294967295, the largest 32-bit value; 35 more wraps round to 34.
    Result r = runSim("--clock-start 4294967290 --ticks 2", dir);
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NE(out[0].find("\"clock\":4294967295,"), std::string::npos) << out[0];
    EXPECT_NE(out[1].find("\"clock\":34,"), std::string::npos) << out[1];
    // The clock now reads less than before, yet the tick must not be taken for a late one and lose
    // its frame.
    EXPECT_NE(out[1].find("\"drawn\":true"), std::string::npos);

    r = runSim("--ticks 0", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST(SimProgram, WritesEachDrawnFrameAsPng) {
    const Scratch dir;
    // The frames folder does not exist yet: the program has to create it.
    const Result r = runSim("--ticks 3 --frames '" + (dir / "frames").string() + "'", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / "frames" / "tick-00000.png")) << "tick 0 draws nothing";
    for (const char* name : {"tick-00001.png", "tick-00002.png"}) {
        const std::string png = slurp(dir / "frames" / name);
        ASSERT_GT(png.size(), 8u) << name;
        // The first eight bytes of every PNG file are this fixed signature.
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    }
}

// The recorded play was made on fixture pictures of the game's sizes; replayed on the real
// art it must play out the same way, which holds only while the art keeps those sizes.
TEST(SimProgram, RecordedPlayCompletesTheLevelOnTheRealArt) {
    const Scratch dir;
    const std::string script =
        std::string(TANKRUSCH_SOURCE_DIR) + "/tests/sim/scripts/level-complete.txt";
    const Result r = runSim("--ticks 1760 --script '" + script + "'", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 1760u);
    // The comma belongs to the search text: without it "level":1 would also match level 10 or
    // above.
    EXPECT_NE(out.back().find("\"level\":1,"), std::string::npos);
    EXPECT_NE(out.back().find("\"lives\":4,"), std::string::npos);
    // Room for eight hexadecimal digits and the closing NUL.
    char blank[9];
    std::snprintf(blank, sizeof blank, "%08x",
                  crc32(std::vector<std::uint8_t>(Screen::frameBytes, 0)));
    // The report's checksum must differ from that of a frame whose bytes are all zero.
    EXPECT_EQ(out.back().find(std::string("\"frameCrc\":\"") + blank), std::string::npos)
        << "the frame buffer was drawn into";
}

// Returns a string so that a record made in memory can be compared directly with what slurp reads
// from a file.
std::string recordBytes(const GameRecord& record) {
    const std::vector<std::uint8_t> bytes = encodeGameRecord(record);
    return std::string(bytes.begin(), bytes.end());
}

// The stream is a temporary that closes at the end of the statement, so the program can read the
// whole record right after the call.
void writeRecord(const fs::path& path, const GameRecord& record) {
    const std::vector<std::uint8_t> bytes = encodeGameRecord(record);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A game recorded while it is played from a script prints, played again from its record,
// exactly what the script printed, frames included.
TEST(SimProgram, ARecordPrintsWhatTheGameItRecordedPrinted) {
    const Scratch dir;
    const std::string script =
        std::string(TANKRUSCH_SOURCE_DIR) + "/tests/sim/scripts/level-complete.txt";
    std::ifstream in(script);
    std::ostringstream text;
    text << in.rdbuf();
    const Result written = runSim("--clock-start 4294960000 --ticks 200 --script '" + script +
                                      "' --write-record '" + (dir / "game.rec").string() + "'",
                                  dir);
    ASSERT_EQ(written.status, 0) << written.err;
    const EmbeddedResources resources;
    // Plays the same script from the same clock start inside the test, giving a record to hold
    // against the file the program wrote.
    sim::Simulation simulation(resources, 4294960000u, sim::parseScript(text.str()).events);
    for (int k = 0; k < 200; ++k) simulation.runTick();
    EXPECT_TRUE(slurp(dir / "game.rec") == recordBytes(*simulation.controller->record))
        << "the program writes the record the game made";

    const Result played = runSim("--clock-start 4294960000 --ticks 200 --frames '" +
                                     (dir / "played").string() + "' --script '" + script + "'",
                                 dir);
    // No tick count is given, so the record decides the length: 200 lines are expected below. The
    // clock start is repeated because the reports print the clock and have to match line for line.
    const Result replayed =
        runSim("--clock-start 4294960000 --frames '" + (dir / "replayed").string() +
                   "' --record '" + (dir / "game.rec").string() + "'",
               dir);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(lines(replayed.out).size(), 200u);
    EXPECT_TRUE(replayed.out == played.out) << "the reports differ";
    for (const char* name : {"tick-00001.png", "tick-00199.png"})
        EXPECT_TRUE(slurp(dir / "played" / name) == slurp(dir / "replayed" / name)) << name;

    // With a record, --ticks can stop the replay early: 7 of the 200 ticks are reported and the
    // status is still 0.
    const Result head = runSim("--ticks 7 --record '" + (dir / "game.rec").string() + "'", dir);
    EXPECT_EQ(head.status, 0);
    EXPECT_EQ(lines(head.out).size(), 7u);
}

// Ticks asked for past game over are reported, but the record written ends with the tick in
// which the game was over: it replays to its end, as the game that made it would have.
TEST(SimProgram, ARecordWrittenPastGameOverEndsWithTheGame) {
    const Scratch dir;
    // Launch every 40 ticks and park the truck at the left: every ball is lost eventually.
    std::ofstream script(dir / "lose.txt");
    // 500 rounds, the last starting at tick 19961. Space is released each time so that it can be
    // pressed anew, while left is never released.
    for (int t = 1; t < 20000; t += 40)
        script << t << " keydown space\n"
               << t + 1 << " keyup space\n"
               << t + 2 << " keydown left\n";
    // The stream stays in scope, so it has to be closed here for the program to find the whole
    // script on disk.
    script.close();
    const Result written = runSim("--ticks 20000 --script '" + (dir / "lose.txt").string() +
                                      "' --write-record '" + (dir / "game.rec").string() + "'",
                                  dir);
    ASSERT_EQ(written.status, 0) << written.err;
    const std::vector<std::string> played = lines(written.out);
    // Ticks count from 0 and each prints one line, so this index is also the number of the tick in
    // which the game ended.
    std::size_t over = 0;
    while (over < played.size() && played[over].find("\"gameOver\":true") == std::string::npos)
        ++over;
    // Makes sure that the first run really went on past game over; otherwise a record that was
    // never cut would pass too.
    ASSERT_LT(over + 100, played.size()) << "the script must lose well before its last tick";

    const Result replayed = runSim("--record '" + (dir / "game.rec").string() + "'", dir);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    const std::vector<std::string> ticks = lines(replayed.out);
    // The last tick is included: a game over in tick 50 leaves 51 lines.
    ASSERT_EQ(ticks.size(), over + 1);
    EXPECT_NE(ticks.back().find("\"gameOver\":true"), std::string::npos) << ticks.back();
}

TEST(SimProgram, ARecordTheGameCannotHaveMadeStopsWhereItBreaksWithStatusTwo) {
    const Scratch dir;
    GameRecord record;
    // One tick and then four give the five lines expected below. The inputs are runs as well:
    // three updates without keys, then six with fire and left, where -1 is left.
    record.appendTiming({1, false});
    record.appendTiming({4, true});
    record.appendInput({3, {}});
    record.appendInput({6, {true, -1}});
    // The mark alone must not stop a replay: the status below is still 0.
    record.tampered = true;
    // Fire and left only after the serve's update: a record the game could have made...
    writeRecord(dir / "good.rec", record);
    Result r = runSim("--record '" + (dir / "good.rec").string() + "'", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 5u);

    // ...but not with them in the very first update, right after the serve.
    GameRecord broken;
    broken.appendTiming({1, false});
    broken.appendTiming({4, true});
    // The ticks are the same as in the good record and so is the total of nine updates; only the
    // place of the keys differs, now in update 1.
    broken.appendInput({1, {true, -1}});
    broken.appendInput({8, {}});
    writeRecord(dir / "broken.rec", broken);
    r = runSim("--record '" + (dir / "broken.rec").string() + "'", dir);
    EXPECT_EQ(r.status, 2);
    // Update 1 belongs to the first tick, so the replay stops there and the other four ticks print
    // nothing.
    EXPECT_EQ(lines(r.out).size(), 1u) << "the tick that broke is still reported";
    EXPECT_NE(r.err.find("update 1: the record says fire, left"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tankrusch
