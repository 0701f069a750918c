// SPDX-License-Identifier: GPL-3.0-or-later
// The database when things go wrong beneath it: a full disk and files that cannot be
// written (on a small ext4 file system of the test's own), and a PostgreSQL server that
// restarts or drops its connections. Whatever a write reports stored must be there
// afterwards, and every failure must reach the caller as an exception.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <soci/postgresql/soci-postgresql.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "portal/store/migrations.h"
#include "portal_process.h"
#include "postgres_server.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

void runOrThrow(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
        throw std::runtime_error("cannot set up the test's file system: `" + command +
                                 "` failed (it needs root and loop devices)");
    }
}

// An ext4 file system of a few megabytes on a loop device, mounted in a fresh folder.
class ScratchFilesystem {
  public:
    explicit ScratchFilesystem(int megabytes) {
        char pattern[] = "/tmp/tankrusch-disk-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a folder");
        folder = pattern;
        mountPoint = folder + "/mnt";
        std::filesystem::create_directory(mountPoint);
        std::string image = folder + "/disk.img";
        runOrThrow("truncate -s " + std::to_string(megabytes) + "M " + image);
        runOrThrow("mkfs.ext4 -q -F -m 0 " + image);  // no blocks kept back for root
        runOrThrow("mount -o loop " + image + " " + mountPoint);
        mounted = true;
    }
    ~ScratchFilesystem() {
        if (mounted) umount2(mountPoint.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    const std::string& path() const { return mountPoint; }

    // Takes every free block.
    void fill() {
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        std::string block(64 * 1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            filler.flush();
        }
        std::ofstream small(mountPoint + "/filler2", std::ios::binary);
        while (small.put('x') && small.flush()) {
        }
    }
    void makeRoom() {
        std::filesystem::remove(mountPoint + "/filler");
        std::filesystem::remove(mountPoint + "/filler2");
    }

  private:
    std::string folder;
    std::string mountPoint;
    bool mounted = false;
};

void setImmutable(const std::string& path, bool immutable) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    int flags = 0;
    ASSERT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0) << path;
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    EXPECT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0) << path;
    ::close(fd);
}

// One kind of write a request's answer depends on, made `n` times with fresh values, and
// whether what the n-th reported stored is there.
struct WritePath {
    const char* name;
    std::function<void(Services&, int n)> write;
    std::function<bool(Services&, int n)> stored;
};

std::string email(int n) {
    return "spelare" + std::to_string(n) + "@example.se";
}

const RateRule rule{"fault-test", 1000, 3600};

std::vector<WritePath> writePaths(std::vector<std::string>& tokens) {
    return {
        {"score",
         [](Services& s, int n) {
             ScoreFacts facts;
             facts.score = 1000 + n;
             facts.playTime = 60'000;
             s.scores.record(*s.accounts.find("anna@example.se"), facts);
         },
         [](Services& s, int n) {
             for (const ScoreEntry& entry : s.scores.list(false)) {
                 if (entry.facts.score == 1000 + n) return true;
             }
             return false;
         }},
        {"rate limit counter",
         [](Services& s, int n) { s.limits.allow(rule, "subject" + std::to_string(n)); },
         [](Services& s, int n) {
             long long hits = 0;
             s.database.read([&](soci::session& sql) {
                 std::string bucket = rule.name + ":subject" + std::to_string(n);
                 sql << "SELECT hits FROM rate_limits WHERE bucket = :b", soci::use(bucket),
                     soci::into(hits);
             });
             return hits == 1;
         }},
        {"account",
         [](Services& s, int n) {
             s.accounts.create({email(n), "GurkaTraktor47", "S", "", true});
         },
         [](Services& s, int n) { return s.accounts.find(email(n)).has_value(); }},
        {"token use",
         [&tokens](Services& s, int n) {
             s.tokens.consume(tokens.at(static_cast<std::size_t>(n)), TokenPurpose::confirmEmail);
         },
         [&tokens](Services& s, int n) {
             // A used token cannot be used again.
             return !s.tokens
                         .consume(tokens.at(static_cast<std::size_t>(n)),
                                  TokenPurpose::confirmEmail)
                         .has_value();
         }},
        {"outbox",
         [](Services& s, int n) {
             s.outbox.send({email(n), "Ämne", "Text"});
         },
         [](Services& s, int n) {
             for (const OutboxEntry& entry : s.outbox.list()) {
                 if (entry.mail.recipient == email(n)) return true;
             }
             return false;
         }},
    };
}

class WriteFaultTest : public ::testing::Test {
  protected:
    static constexpr int tokenCount = 400;

    void SetUp() override {
        try {
            disk = std::make_unique<ScratchFilesystem>(8);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        url = DatabaseUrl{Engine::sqlite, disk->path() + "/portal.db"};
        settings.hashCost = HashCost::minimum();
        settings.fieldKey = testFieldKey();
        open();
        migrate(*database, 1);
        services->accounts.create({"anna@example.se", "GurkaTraktor47", "Anna", "", true});
        long long anna = services->accounts.find("anna@example.se")->id;
        for (int i = 0; i < tokenCount; ++i) {
            tokens.push_back(services->tokens.issue(anna, TokenPurpose::confirmEmail, 3600));
        }
    }

    // A fresh pool, as a restarted process would open.
    void open() {
        services.reset();
        database.reset();
        database = std::make_unique<Database>(url, 4);
        services = std::make_unique<Services>(*database, clock, settings);
    }

    std::unique_ptr<ScratchFilesystem> disk;
    DatabaseUrl url;
    ManualClock clock;
    PortalSettings settings;
    std::unique_ptr<Database> database;
    std::unique_ptr<Services> services;
    std::vector<std::string> tokens;
};

TEST_F(WriteFaultTest, OnAFullDiskEveryWriteFailsOrIsStored) {
    for (const WritePath& path : writePaths(tokens)) {
        SCOPED_TRACE(path.name);
        disk->fill();
        std::vector<int> reportedStored;
        int failures = 0;
        for (int n = 0; n < tokenCount && failures < 20; ++n) {
            try {
                path.write(*services, n);
                reportedStored.push_back(n);
            } catch (const soci::soci_error&) {
                ++failures;
            }
        }
        EXPECT_GT(failures, 0) << "the disk never became full";
        disk->makeRoom();
        open();
        for (int n : reportedStored) EXPECT_TRUE(path.stored(*services, n)) << "write " << n;
        EXPECT_TRUE(services->accounts.find("anna@example.se")) << "what was stored before";
        // With room again the same write goes through.
        path.write(*services, tokenCount - 1);
        EXPECT_TRUE(path.stored(*services, tokenCount - 1));
    }
}

TEST_F(WriteFaultTest, ImmutableFilesGiveErrorsNotACrash) {
    for (const WritePath& path : writePaths(tokens)) {
        SCOPED_TRACE(path.name);
        // Written back first, so a write into any mapped file would fault.
        int fd = ::open(disk->path().c_str(), O_RDONLY | O_DIRECTORY);
        syncfs(fd);
        ::close(fd);
        setImmutable(url.target, true);
        setImmutable(disk->path(), true);  // no journal can be made beside it
        EXPECT_THROW(path.write(*services, 0), soci::soci_error);
        EXPECT_TRUE(services->accounts.find("anna@example.se")) << "reading still works";
        setImmutable(disk->path(), false);
        setImmutable(url.target, false);
        path.write(*services, 1);
        EXPECT_TRUE(path.stored(*services, 1));
    }
}

// PostgreSQL: a server of the test's own, restarted under the pool's feet.
TEST(DatabaseRestart, PostgreSQLConnectionsAreReplacedWhenTheServerIsBack) {
    PostgresServer server;
    Database database(parseDatabaseUrl(server.createDatabase()).value(), 3);
    migrate(database, 1);
    long long added = 0;
    auto add = [&] {
        database.write([&](soci::session& sql) {
            long long n = ++added;
            sql << "INSERT INTO builds (checksum, size, label, added_at) VALUES (:c, 1, 'x', 0)",
                soci::use(n);
        });
    };
    auto count = [&] {
        return database.read([](soci::session& sql) {
            long long n = 0;
            sql << "SELECT COUNT(*) FROM builds", soci::into(n);
            return n;
        });
    };
    // Every session of the pool in use at once, so each has to be replaced.
    auto leaseAll = [&] {
        Database::Lease a = database.lease(), b = database.lease(), c = database.lease();
        for (Database::Lease* lease : {&a, &b, &c}) **lease << "SELECT 1";
    };
    add();
    leaseAll();

    // Connections ended by the server: the next statements find out and open new ones.
    server.terminateConnections();
    EXPECT_EQ(count(), 1);
    add();
    EXPECT_EQ(count(), 2);

    server.stop();
    EXPECT_THROW(add(), DatabaseUnavailable);
    EXPECT_THROW(count(), DatabaseUnavailable);
    EXPECT_THROW(leaseAll(), DatabaseUnavailable);
    server.start();
    add();
    EXPECT_EQ(count(), 3);
    EXPECT_NO_THROW(leaseAll());

    // Restarted while idle: nothing has noticed, and still no request fails.
    server.stop();
    server.start();
    add();
    EXPECT_EQ(count(), 4);
}

// Game clients posting a new score each, over and over, for as long as the load runs: what
// each was answered, to be held against what the database has afterwards.
class SubmissionLoad {
  public:
    SubmissionLoad(std::atomic<int>& port, int clients) : port(port) {
        for (int i = 0; i < clients; ++i) threads.emplace_back([this] { post(); });
    }
    ~SubmissionLoad() { stop(); }
    void stop() {
        running = false;
        for (std::thread& thread : threads) {
            if (thread.joinable()) thread.join();
        }
    }
    std::size_t acceptedSoFar() {
        std::lock_guard<std::mutex> guard(lock);
        return accepted.size();
    }
    std::vector<int> accepted;  // the scores answered 0
    int refused = 0;            // any other answer, or none

  private:
    void post() {
        while (running) {
            int score = nextScore++;
            std::string body = gameBody({"anna@example.se", "GurkaTraktor47", score});
            std::string reply = rawExchange(
                port,
                "POST /r0002.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            bool ok = reply.rfind("HTTP/1.1 200", 0) == 0 &&
                      reply.find("\r\n\r\n0\r\n") != std::string::npos;
            std::lock_guard<std::mutex> guard(lock);
            if (ok) {
                accepted.push_back(score);
            } else {
                ++refused;
            }
        }
    }

    std::atomic<int>& port;
    std::atomic<bool> running{true};
    std::atomic<int> nextScore{1000};
    std::mutex lock;
    std::vector<std::thread> threads;
};

// Faults injected while submissions come in: afterwards every score answered 0 is stored,
// some were refused while the fault lasted, and some were accepted after it.
class FaultUnderLoadTest : public ::testing::Test {
  protected:
    void prepare(const std::string& databaseUrl) {
        url = databaseUrl;
        ASSERT_EQ(runPortalCommand({"init", "--database", url}).exitCode, 0);
        ASSERT_EQ(runPortalCommand({"accounts", "add", "anna@example.se", "--name", "Anna",
                                    "--confirmed", "--database", url},
                                   "GurkaTraktor47\n")
                      .exitCode,
                  0);
        serve();
    }
    void serve() {
        portal = std::make_unique<ServingPortal>(std::vector<std::string>{
            "--database", url, "--field-key", TANKRUSCH_TEST_FIELD_KEY, "--submissions-per-account",
            "1000000", "--submissions-per-address", "1000000", "--connections-per-address", "0"});
        port = portal->port();
    }
    // Load, then the fault for a while, then the load on after it.
    void underLoad(const std::function<void()>& begin, const std::function<void()>& end) {
        SubmissionLoad load(port, 8);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::size_t before = load.acceptedSoFar();
        begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        end();
        std::size_t during = load.acceptedSoFar();
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        load.stop();
        std::string log = portal->log();
        portal->stop();
        std::size_t from = log.size() > 3000 ? log.size() - 3000 : 0;
        SCOPED_TRACE(log.substr(from));
        EXPECT_GT(before, 0u) << "nothing accepted before the fault";
        EXPECT_GT(load.refused, 0) << "the fault never showed";
        EXPECT_GT(load.accepted.size(), during) << "nothing accepted after the fault";
        std::set<long long> stored;
        Database database(parseDatabaseUrl(url).value(), 1);
        database.read([&](soci::session& sql) {
            long long score = 0;
            soci::statement rows = (sql.prepare << "SELECT score FROM scores", soci::into(score));
            rows.execute();
            while (rows.fetch()) stored.insert(score);
        });
        int lost = 0;
        for (int score : load.accepted) lost += stored.count(score) == 0 ? 1 : 0;
        EXPECT_EQ(lost, 0) << "of " << load.accepted.size() << " accepted";
    }

    std::string url;
    std::atomic<int> port{0};
    std::unique_ptr<ServingPortal> portal;
};

TEST_F(FaultUnderLoadTest, DiskFullLosesNoAcceptedScore) {
    std::unique_ptr<ScratchFilesystem> disk;
    try {
        disk = std::make_unique<ScratchFilesystem>(16);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    prepare("sqlite:" + disk->path() + "/portal.db");
    underLoad([&] { disk->fill(); }, [&] { disk->makeRoom(); });
}

TEST_F(FaultUnderLoadTest, ImmutableFilesLoseNoAcceptedScoreAndKillNothing) {
    std::unique_ptr<ScratchFilesystem> disk;
    try {
        disk = std::make_unique<ScratchFilesystem>(16);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    std::string file = disk->path() + "/portal.db";
    prepare("sqlite:" + file);
    auto all = [&](bool immutable) {
        int fd = ::open(disk->path().c_str(), O_RDONLY | O_DIRECTORY);
        syncfs(fd);
        ::close(fd);
        // The folder too, so no journal can be made beside the file.
        for (const std::string& path : {file, disk->path()}) setImmutable(path, immutable);
    };
    underLoad([&] { all(true); }, [&] { all(false); });
}

TEST_F(FaultUnderLoadTest, SigkillOfThePortalLosesNoAcceptedScore) {
    std::string folder =
        std::filesystem::temp_directory_path() / ("tankrusch-kill-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    prepare("sqlite:" + folder + "/portal.db");
    underLoad([&] { portal->kill(); }, [&] { serve(); });
    std::filesystem::remove_all(folder);
}

TEST_F(FaultUnderLoadTest, PostgreSQLRestartLosesNoAcceptedScore) {
    PostgresServer server;
    prepare(server.createDatabase());
    underLoad([&] { server.stop(); }, [&] { server.start(); });
}

// A query the database never answers (its table locked by someone else) does not keep a
// stopping portal alive past its grace.
TEST(ServeStop, PostgreSQLEndsAfterItsGraceWhileAQueryHangs) {
    std::string url = PostgresServer::shared().createDatabase();
    ASSERT_EQ(runPortalCommand({"init", "--database", url}).exitCode, 0);
    ASSERT_EQ(runPortalCommand({"accounts", "add", "anna@example.se", "--name", "Anna",
                                "--confirmed", "--database", url},
                               "GurkaTraktor47\n")
                  .exitCode,
              0);
    ServingPortal portal(
        {"--database", url, "--field-key", TANKRUSCH_TEST_FIELD_KEY, "--stop-timeout", "2"});
    soci::session locker(soci::postgresql, postgresKeywords(url).value());
    locker << "BEGIN";
    locker << "LOCK TABLE scores IN ACCESS EXCLUSIVE MODE";
    std::string body = gameBody({"anna@example.se", "GurkaTraktor47"});
    std::thread client([&] {
        rawExchange(portal.port(),
                    "POST /r0002.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\n"
                    "Content-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    });
    // The submission waits for the lock once its hash is done.
    for (int i = 0; i < 100; ++i) {
        long long waiting = 0;
        soci::session look(soci::postgresql, postgresKeywords(url).value());
        look << "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'",
            soci::into(waiting);
        if (waiting > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(portal.stop(), 1);
    EXPECT_NE(portal.log().find("ending without them"), std::string::npos) << portal.log();
    locker << "ROLLBACK";
    client.join();
}

}  // namespace
}  // namespace tankrusch::portal::testing
