// SPDX-License-Identifier: GPL-3.0-or-later
// The kept videos on each engine: bytes kept exactly and read in pieces, a video only for
// each account's best among a competition's ten best, renders that give way to records and
// keep to a budget, a video of a game's last ticks, and the base64 rows of older schemas
// turned into bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "gfx/png.h"
#include "gfx/screen.h"
#include "portal/replay/game_video.h"
#include "portal/service/base64.h"
#include "portal/service/replay_workers.h"
#include "portal/store/migrations.h"
#include "postgres_server.h"
#include "recorded_game.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Every byte value, NUL and the high half included, over several pieces.
std::string everyByte(std::size_t size) {
    std::string bytes(size, '\0');
    // Multiplying by 7, an odd number, makes each aligned run of 256 bytes hold every value once,
    // and i / 256 shifts the next run by one, so neighbouring runs differ: byte 0 is 0, byte 256
    // is (1792 + 1) & 255 = 1.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 255);
    return bytes;
}

// The parameter is the engine, so each TEST_P below runs once per engine, on a portal of its own.
class VideoStoreTest : public ::testing::TestWithParam<Engine> {
  protected:
    VideoStoreTest() : portal(GetParam()), services(*portal.services) {}

    // A listed score whose record the replay verified.
    long long verifiedScore(const Account& account, std::int32_t score) {
        // The score goes in through the service, but its record row is written straight into the
        // table as already verified, with empty data, so no replay has to run first.
        long long id = services.scores.record(account, scoreFacts(score)).id;
        // soci::use keeps a reference to what it binds, so the values lie in variables that live
        // until the statement has run.
        long long accountId = account.id, at = portal.clock.time;
        services.database.write([&](soci::session& sql) {
            sql << "INSERT INTO score_records (score_id, account_id, data, size, digest,"
                   " received_at, replay_state) VALUES (:s, :a, '', 0, '', :t, 'verified')",
                soci::use(id), soci::use(accountId), soci::use(at);
        });
        return id;
    }

    // Gives the same answer for whichever account is asked about: false stands for every account
    // being over its budget.
    std::optional<VideoJob> next(bool allowed = true) {
        return services.videos.nextToRender([allowed](long long) { return allowed; });
    }

    // Must stay declared before services: members are initialised in this order, and services is
    // bound to an object that portal owns.
    TestPortal portal;
    Services& services;
};

TEST_P(VideoStoreTest, KeepsEveryByteAndReadsPiecesOfIt) {
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    long long id = services.scores.record(anna, scoreFacts(500)).id;
    long long failed = services.scores.record(anna, scoreFacts(400)).id;
    const std::string video = everyByte(300'000);
    services.videos.store(id, video);
    services.videos.store(id, "another");  // the first stays
    services.videos.store(failed, "");     // could not be made

    EXPECT_EQ(services.videos.size(id), 300'000);
    // A failed render, stored as an empty video, reports no size, just like a score that has no
    // video at all.
    EXPECT_EQ(services.videos.size(failed), std::nullopt);
    // The sum is larger than either id, so it belongs to neither score.
    EXPECT_EQ(services.videos.size(id + failed + 1), std::nullopt);
    std::string whole;
    // The last of the five steps, at 262'144, asks for 65'536 bytes and gets the 37'856 that are
    // left.
    for (long long at = 0; at < 300'000; at += 65'536)
        whole += services.videos.piece(id, at, 65'536).value();
    // Compared inside EXPECT_TRUE so that a failure does not print both strings in full.
    EXPECT_TRUE(whole == video) << "the bytes came back changed";
    // Only ten bytes are left from 299'990: a piece that reaches past the end is cut short, not
    // refused.
    EXPECT_EQ(services.videos.piece(id, 299'990, 100).value(), video.substr(299'990));
    EXPECT_EQ(services.videos.piece(id, 0, 1).value(), video.substr(0, 1));
    EXPECT_EQ(services.videos.piece(id + failed + 1, 0, 1), std::nullopt);
}

TEST_P(VideoStoreTest, OnlyEachAccountsBestOfTheTenBestGetsAVideo) {
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    Account bertil = portal.addAccount("bertil@example.se", "GurkaTraktor47");
    services.competitions.create("Nu", portal.clock.time, portal.clock.time + 100'000);
    // Moves the clock inside the competition, so that the scores recorded from here on fall within
    // it.
    portal.clock.time += 10;
    long long first = verifiedScore(anna, 500);
    services.scores.record(bertil, scoreFacts(300));  // not verified: no video
    std::optional<VideoJob> job = next();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->scoreId, first);
    EXPECT_EQ(job->accountId, anna.id);
    services.videos.store(first, "video of 500");
    EXPECT_EQ(next(), std::nullopt);

    // A better game of the same account supersedes the first: its video goes.
    long long better = verifiedScore(anna, 900);
    EXPECT_EQ(next(false), std::nullopt) << "an account over its budget waits";
    // The old video is gone although no job was handed out: its removal does not wait for the
    // account's budget.
    EXPECT_EQ(services.videos.size(first), std::nullopt);
    portal.clock.time += 60;  // and is asked again a while later
    job = next();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->scoreId, better);
    EXPECT_EQ(services.videos.size(first), std::nullopt);
    services.videos.store(better, "video of 900");
    EXPECT_EQ(next(), std::nullopt);
    EXPECT_EQ(services.videos.size(better), 12);
}

// Plays nothing: the render tests have no record waiting.
class NoReplays final : public GameReplayer {
  public:
    ReplayFindings replay(std::string_view, long long) override { return {}; }
};

// A renderer that makes a record arrive during its first render, as a player might.
class RecordArrivesOnce final : public VideoRenderer {
  public:
    explicit RecordArrivesOnce(ReplaySignal& signal) : signal(signal) {}
    std::string render(std::string_view, const std::function<bool()>& keepGoing) override {
        // Counted before the render can be put off, so the total includes the one that throws.
        ++renders;
        // Raised from inside the render, so that the keepGoing() below already answers no and the
        // first render ends in RenderPutOff.
        if (renders == 1) signal.notify();
        if (!keepGoing()) throw RenderPutOff("a record waits");
        return "video " + std::to_string(renders);
    }
    // Has to be the signal of the services the workers run on, or keepGoing() would not notice it.
    ReplaySignal& signal;
    int renders = 0;
};

TEST_P(VideoStoreTest, RendersGiveWayToRecordsAndKeepToTheAccountsHourlyBudget) {
    services.builds.add(testBuildChecksum, testBuildSize, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    services.competitions.create("Nu", portal.clock.time, portal.clock.time + 100'000);
    portal.clock.time += 10;
    long long first = verifiedScore(anna, 500);
    NoReplays replays;
    RecordArrivesOnce renderer(services.replaySignal);
    ReplayWorkers workers(services, replays, &renderer);

    // True means that a job was taken up, not that a video came of it.
    EXPECT_TRUE(workers.renderOne());
    EXPECT_EQ(services.videos.size(first), std::nullopt) << "put off, not marked as failed";
    EXPECT_TRUE(workers.renderOne());
    // The second render returns "video 2", which is 7 bytes; the later ones differ only in the
    // digit.
    EXPECT_EQ(services.videos.size(first), 7) << "tried again and made";
    long long second = verifiedScore(anna, 600);
    EXPECT_TRUE(workers.renderOne());
    EXPECT_EQ(services.videos.size(second), 7);
    long long third = verifiedScore(anna, 700);
    // The put-off render, its repeat and the one for 600 make three, all at the same clock time.
    EXPECT_FALSE(workers.renderOne()) << "three renders an hour, the put-off one counted";
    EXPECT_EQ(services.videos.size(third), std::nullopt);
    portal.clock.time += 3600;
    EXPECT_TRUE(workers.renderOne());
    EXPECT_EQ(services.videos.size(third), 7);
    // One put off and three made: the call that returned false never reached the renderer.
    EXPECT_EQ(renderer.renders, 4);
}

TEST(GameVideo, ShowsTheLastTicksOfTheGameOrAllOfAShorterOne) {
    RecordedGame game = playRecordedGame(300);
    ASSERT_EQ(game.record.ticks(), 300u);
    // The process id keeps test processes running side by side from writing to the same file.
    std::string path = std::filesystem::temp_directory_path().string() + "/tankrusch-span-" +
                       std::to_string(::getpid()) + ".webm";
    EXPECT_EQ(renderGameVideo(game.bytes, path, VideoSpan{100, {}}).frames, 100);
    EXPECT_EQ(renderGameVideo(game.bytes, path, VideoSpan{1000, {}}).frames, 300);
    EXPECT_EQ(renderGameVideo(game.bytes, path).frames, 300);
    int asked = 0;
    // The callback agrees twice and refuses the third time, which must end the render with an
    // exception.
    EXPECT_THROW(renderGameVideo(game.bytes, path, VideoSpan{100, [&] { return ++asked < 3; }}),
                 RenderPutOff);
    EXPECT_EQ(asked, 3) << "asked once a second of video";
    std::filesystem::remove(path);
}

// The poster is the first frame the video draws: the first on-time tick of its span, or of
// the whole game when the video shows it all (its first ticks are late: they show black).
TEST(GameVideo, ThePosterIsTheFirstFrameTheVideoDraws) {
    RecordedGame game = playRecordedGame(300);
    EmbeddedResources resources;
    auto firstDrawnFrame = [&](std::uint64_t first) {
        Replay replay(game.record, resources, true);
        // The replay still runs every tick from the start, since each state builds on the one
        // before; only the drawing waits for this tick.
        replay.drawFrom(first);
        // ticksRun() counts finished ticks, so with first = 200 the earliest tick that can stop
        // the loop is number 200, when the count is 201.
        while (replay.runTick())
            if (replay.ticksRun() > first && replay.lastTickDrawn()) break;
        std::vector<std::uint8_t> png =
            encodePngIndexed(Screen::width, Screen::height, replay.frame(), replay.palette());
        return std::string(png.begin(), png.end());
    };
    std::vector<std::uint8_t> black(static_cast<std::size_t>(Screen::frameBytes), 0);
    Replay unplayed(game.record, resources, true);
    std::vector<std::uint8_t> blackPng =
        encodePngIndexed(Screen::width, Screen::height, black, unplayed.palette());
    std::string ofSpan = renderVideoPoster(game.bytes, VideoSpan{100, {}});
    std::string ofAll = renderVideoPoster(game.bytes, VideoSpan{1000, {}});
    EXPECT_TRUE(ofSpan.starts_with("\x89PNG\r\n\x1a\n"));
    // The last 100 of 300 ticks start at tick 200; a span of 1000 covers the whole game and starts
    // at 0.
    EXPECT_TRUE(ofSpan == firstDrawnFrame(200));
    EXPECT_TRUE(ofAll == firstDrawnFrame(0));
    EXPECT_FALSE(ofSpan == ofAll);
    // Guards the comparison above, which two all-black pictures would also pass.
    EXPECT_FALSE(ofAll == std::string(blackPng.begin(), blackPng.end()));
    EXPECT_THROW(renderVideoPoster("not a record", VideoSpan{}), std::runtime_error);
}

TEST_P(VideoStoreTest, Base64VideosOfAnOlderSchemaBecomeBytes) {
    // A separate database, because this test has to fill the tables while they are still at schema
    // 8.
    std::unique_ptr<Database> database = [] {
        DatabaseUrl url{Engine::sqlite, ":memory:"};
        if (GetParam() == Engine::postgresql)
            url = parseDatabaseUrl(PostgresServer::shared().createDatabase()).value();
        return std::make_unique<Database>(url, 2);
    }();
    migrate(*database, 1, 8);
    const std::string video = everyByte(5000);
    database->write([&](soci::session& sql) {
        sql << "INSERT INTO accounts (email, email_key, password_hash, display_name, created_at)"
               " VALUES ('a@example.se', 'a@example.se', 'x', 'A', 1)";
        for (long long id : {1, 2}) {
            // The bound value is named because :i appears twice, as id and as score. Selecting
            // from accounts picks up the generated account id, and the single account gives one
            // row per pass.
            sql << "INSERT INTO scores (id, account_id, score, play_time, speed_count, processor,"
                   " program_checksum, program_size, consistency_first, consistency_second,"
                   " address, submitted_at, state) SELECT :i, id, :i, 1, 1, 'x', 1, 1, 1, 1,"
                   " '', 1, 'listed' FROM accounts",
                soci::use(id, "i");
        }
        std::string text = toBase64(video);
        sql << "INSERT INTO score_videos (score_id, data, rendered_at) VALUES (1, :d, 5)",
            soci::use(text);
        // The space and the exclamation mark are outside the base64 alphabet, so this row cannot
        // be decoded.
        sql << "INSERT INTO score_videos (score_id, data, rendered_at) VALUES (2, 'no base64!', 5)";
    });
    // The result counts the schema steps taken, here all those after 8.
    EXPECT_EQ(migrate(*database, 2), latestSchemaVersion() - 8);
    Services migrated(*database, portal.clock, portal.settings);
    EXPECT_EQ(migrated.videos.size(1), 5000);
    EXPECT_TRUE(migrated.videos.piece(1, 0, 5000).value() == video);
    EXPECT_EQ(migrated.videos.size(2), std::nullopt) << "what did not decode is made again";
}

INSTANTIATE_TEST_SUITE_P(Engines, VideoStoreTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing
