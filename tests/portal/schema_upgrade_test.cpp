// SPDX-License-Identifier: GPL-3.0-or-later
// Every older schema, holding data, upgraded to the latest: for each version, a database
// made up to it is filled with rows of every table it has, in that version's columns, and
// after `init` each row is still there and reads as it should, on both engines.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "portal/service/records.h"
#include "portal/store/migrations.h"
#include "schema_dump.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// SQL for both engines, or for each where they differ.
struct EngineSql {
    std::string sqlite;
    // Left empty where SQLite's text serves both. Bytes need it: SQLite writes them as X'…',
    // PostgreSQL with a ::bytea cast.
    std::string postgresql = "";
    const std::string& of(Engine engine) const {
        return engine == Engine::postgresql && !postgresql.empty() ? postgresql : sqlite;
    }
};

// How one table's rows are written from version `from` on, and what the check then reads
// at the latest version.
struct Fill {
    // The first version whose columns the statements fit; the fill serves until the next fill's
    // `from`.
    int from;
    std::vector<EngineSql> statements;
    // The check query's rows after the upgrade, each closed by a line break as `rowsOf` gives
    // them. An empty column still has its separating spaces, and the checks read a null time as
    // -1.
    std::string expected;
};

// A table (or a table's later columns) that exists from version `since`: its check query
// gives one text per row. The fill used is the last one whose `from` the version reaches;
// before `since` the table has no rows to keep.
struct Sample {
    const char* name;
    // Below this version `fillAt` gives no fill, and the test then expects the check to read
    // nothing. In the samples it equals the first fill's `from`.
    int since;
    // Runs only after the upgrade, so it names the latest version's columns, whichever version the
    // rows were written at. It has to give a single text column in a settled order, since the
    // result is compared as one string.
    EngineSql check;
    // Kept in rising order of `from`, because `fillAt` takes the last one that fits and does not
    // sort.
    std::vector<Fill> fills;
};

// Ids are those each engine gives a fresh table's rows: 1, 2, …
const std::vector<Sample>& samples() {
    // Order matters: accounts come first and scores before their records, because later rows refer
    // to account and score ids 1 and 2. Where a column is newer than the rows, the expected text
    // carries what the upgrade must supply: a competition written at version 1 names no winners
    // and must read 10, while one written at version 11 with 3 keeps 3. Videos written as text
    // before version 10 must read as bytes afterwards, and text that is not base64 becomes an
    // empty video of size 0.
    static const std::vector<Sample> all = {
        {"accounts",
         1,
         {"SELECT id || ' ' || email || ' ' || email_key || ' ' || display_name || ' ' ||"
          " referrer || ' ' || confirmed || ' ' || disabled || ' ' || created_at FROM accounts"
          " ORDER BY id"},
         {{1,
           {{"INSERT INTO accounts (email, email_key, password_hash, display_name, referrer,"
             " confirmed, disabled, created_at) VALUES"
             " ('Anna@example.se', 'anna@example.se', 'h1', 'Anna', 'bertil@example.se', 1, 0,"
             " 100), ('bertil@example.se', 'bertil@example.se', 'h2', 'Bertil', '', 0, 1, 101)"}},
           "1 Anna@example.se anna@example.se Anna bertil@example.se 1 0 100\n"
           "2 bertil@example.se bertil@example.se Bertil  0 1 101\n"}}},
        {"tokens",
         1,
         {"SELECT token_hash || ' ' || account_id || ' ' || purpose || ' ' || expires_at || ' '"
          " || COALESCE(used_at, -1) FROM tokens ORDER BY token_hash"},
         {{1,
           {{"INSERT INTO tokens (token_hash, account_id, purpose, expires_at, used_at) VALUES"
             " ('t1', 1, 'confirm', 200, NULL), ('t2', 2, 'reset', 300, 250)"}},
           "t1 1 confirm 200 -1\nt2 2 reset 300 250\n"}}},
        {"builds",
         1,
         {"SELECT id || ' ' || checksum || ' ' || size || ' ' || label || ' ' || added_at"
          " FROM builds ORDER BY id"},
         {{1,
           {{"INSERT INTO builds (checksum, size, label, added_at) VALUES (11, 22, '1.0', 5)"}},
           "1 11 22 1.0 5\n"}}},
        {"competitions",
         1,
         {"SELECT id || ' ' || name || ' ' || starts_at || ' ' || ends_at || ' ' ||"
          " COALESCE(closed_at, -1) || ' ' || winners FROM competitions ORDER BY id"},
         {{1,
           {{"INSERT INTO competitions (name, starts_at, ends_at) VALUES ('Vår', 10, 20)"}},
           "1 Vår 10 20 -1 10\n"},
          {3,
           {{"INSERT INTO competitions (name, starts_at, ends_at, closed_at) VALUES"
             " ('Vår', 10, 20, 21)"}},
           "1 Vår 10 20 21 10\n"},
          {11,
           {{"INSERT INTO competitions (name, starts_at, ends_at, closed_at, winners) VALUES"
             " ('Vår', 10, 20, 21, 3)"}},
           "1 Vår 10 20 21 3\n"}}},
        {"scores",
         1,
         {"SELECT id || ' ' || account_id || ' ' || score || ' ' || play_time || ' ' ||"
          " processor || ' ' || address || ' ' || submitted_at || ' ' || state || ' ' ||"
          " flag_reason || ' ' || body_digest FROM scores ORDER BY id"},
         {{1,
           {{"INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
             " program_checksum, program_size, consistency_first, consistency_second, address,"
             " submitted_at, state, flag_reason) VALUES"
             " (1, 1230, 60000, 7, 'CPU', 11, 22, 3, 4, '192.0.2.1', 15, 'listed', ''),"
             " (2, -40, 9000, 7, 'CPU', 11, 22, 3, 4, '192.0.2.2', 16, 'flagged', 'tampered'),"
             " (2, 50, 9000, 7, 'CPU', 11, 22, 3, 4, '192.0.2.2', 17, 'rejected', '')"}},
           "1 1 1230 60000 CPU 192.0.2.1 15 listed  \n"
           "2 2 -40 9000 CPU 192.0.2.2 16 flagged tampered \n"
           "3 2 50 9000 CPU 192.0.2.2 17 rejected  \n"},
          {9,
           {{"INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
             " program_checksum, program_size, consistency_first, consistency_second, address,"
             " submitted_at, state, flag_reason, body_digest) VALUES"
             " (1, 1230, 60000, 7, 'CPU', 11, 22, 3, 4, '192.0.2.1', 15, 'listed', '', 'b1'),"
             " (2, -40, 9000, 7, 'CPU', 11, 22, 3, 4, '192.0.2.2', 16, 'flagged', 'tampered',"
             " 'b2'), (2, 50, 9000, 7, 'CPU', 11, 22, 3, 4, '192.0.2.2', 17, 'rejected', '',"
             " 'b3')"}},
           "1 1 1230 60000 CPU 192.0.2.1 15 listed  b1\n"
           "2 2 -40 9000 CPU 192.0.2.2 16 flagged tampered b2\n"
           "3 2 50 9000 CPU 192.0.2.2 17 rejected  b3\n"}}},
        {"rate limits",
         1,
         {"SELECT bucket || ' ' || window_start || ' ' || hits FROM rate_limits"},
         {{1,
           {{"INSERT INTO rate_limits (bucket, window_start, hits) VALUES ('submit', 3600, 4)"}},
           "submit 3600 4\n"}}},
        {"outbox",
         1,
         {"SELECT id || ' ' || recipient || ' ' || subject || ' ' || COALESCE(sent_at, -1) ||"
          " ' ' || failure || ' ' || attempts || ' ' || next_attempt_at || ' ' || request ||"
          " ' ' || claimed_until FROM outbox ORDER BY id"},
         {{1,
           {{"INSERT INTO outbox (recipient, subject, body, created_at, sent_at, failure)"
             " VALUES ('anna@example.se', 'Hej', 'Text', 30, NULL, 'refused'),"
             " ('bertil@example.se', 'Hej', 'Text', 31, 32, '')"}},
           "1 anna@example.se Hej -1 refused 0 0  0\n2 bertil@example.se Hej 32  0 0  0\n"},
          {5,
           {{"INSERT INTO outbox (recipient, subject, body, created_at, sent_at, failure,"
             " attempts, next_attempt_at, request) VALUES"
             " ('anna@example.se', 'Hej', 'Text', 30, NULL, 'refused', 2, 90, ''),"
             " ('bertil@example.se', '', '', 31, NULL, '', 0, 31, 'confirm')"}},
           "1 anna@example.se Hej -1 refused 2 90  0\n2 bertil@example.se  -1  0 31 confirm 0\n"},
          {13,
           {{"INSERT INTO outbox (recipient, subject, body, created_at, sent_at, failure,"
             " attempts, next_attempt_at, request, claimed_until) VALUES"
             " ('anna@example.se', 'Hej', 'Text', 30, NULL, 'refused', 2, 90, '', 0),"
             " ('bertil@example.se', '', '', 31, NULL, '', 0, 31, 'reset', 150)"}},
           "1 anna@example.se Hej -1 refused 2 90  0\n2 bertil@example.se  -1  0 31 reset 150\n"}}},
        {"competition results",
         3,
         {"SELECT 'winner ' || competition_id || ' ' || place || ' ' || account_id || ' ' ||"
          " score_id || ' ' || score || ' ' || referrer FROM competition_winners UNION ALL"
          " SELECT 'reopened ' || competition_id || ' ' || closed_at || ' ' || reason FROM"
          " competition_reopenings UNION ALL SELECT 'told ' || competition_id || ' ' ||"
          " recipient_key || ' ' || sent_at FROM prize_mails ORDER BY 1"},
         {{3,
           {{"INSERT INTO competition_winners (competition_id, place, account_id, score_id,"
             " score, submitted_at, referrer) VALUES (1, 1, 1, 1, 1230, 15, 'bertil@example.se')"},
            {"INSERT INTO competition_reopenings (competition_id, closed_at, reopened_at,"
             " reason) VALUES (1, 19, 20, 'fel')"},
            {"INSERT INTO prize_mails (competition_id, recipient_key, sent_at) VALUES"
             " (1, 'anna@example.se', 22)"}},
           "reopened 1 19 fel\ntold 1 anna@example.se 22\nwinner 1 1 1 1 1230 "
           "bertil@example.se\n"}}},
        {"records",
         4,
         {"SELECT score_id || ' ' || account_id || ' ' || data || ' ' || size || ' ' || digest"
          " || ' ' || received_at || ' ' || replay_state || ' ' || replay_reason || ' ' ||"
          " updates || ' ' || claimed_until FROM score_records ORDER BY score_id"},
         {{4,
           {{"INSERT INTO score_records (score_id, account_id, data, size, digest, received_at,"
             " replay_state, replay_reason, updates) VALUES"
             " (1, 1, 'AQID', 3, 'd1', 40, 'pending', '', 0),"
             " (2, 2, 'BAU=', 2, 'd2', 41, 'failed', 'record malformed: truncated', 0)"}},
           "1 1 AQID 3 d1 40 pending  0 0\n2 2 BAU= 2 d2 41 failed record malformed: truncated 0 "
           "0\n"},
          {9,
           {{"INSERT INTO score_records (score_id, account_id, data, size, digest, received_at,"
             " replay_state, replay_reason, updates, course_key) VALUES"
             " (1, 1, 'AQID', 3, 'd1', 40, 'pending', '', 0, ''),"
             " (2, 2, 'BAU=', 2, 'd2', 41, 'failed', 'record malformed: truncated', 0, 'k')"}},
           "1 1 AQID 3 d1 40 pending  0 0\n2 2 BAU= 2 d2 41 failed record malformed: truncated 0 "
           "0\n"}}},
        {"videos",
         4,
         {"SELECT score_id || ' ' || size || ' ' || rendered_at || ' ' || lower(hex(data))"
          " FROM score_videos ORDER BY score_id",
          "SELECT score_id || ' ' || size || ' ' || rendered_at || ' ' || encode(data, 'hex')"
          " FROM score_videos ORDER BY score_id"},
         {{4,
           {{"INSERT INTO score_videos (score_id, data, rendered_at) VALUES (1, 'GkXfow==', 50),"
             " (2, 'no base64!', 51)"}},
           "1 4 50 1a45dfa3\n2 0 51 \n"},
          {10,
           {{"INSERT INTO score_videos (score_id, size, rendered_at, data) VALUES"
             " (1, 4, 50, X'1a45dfa3'), (2, 0, 51, X'')",
             "INSERT INTO score_videos (score_id, size, rendered_at, data) VALUES"
             " (1, 4, 50, '\\x1a45dfa3'::bytea), (2, 0, 51, ''::bytea)"}},
           "1 4 50 1a45dfa3\n2 0 51 \n"}}},
        {"logins and secrets",
         5,
         {"SELECT account_key || ' ' || address || ' ' || last_at FROM login_addresses"
          " UNION ALL SELECT name || ' ' || value FROM portal_secrets ORDER BY 1"},
         {{5,
           {{"INSERT INTO login_addresses (account_key, address, last_at) VALUES"
             " ('anna@example.se', '192.0.2.1', 60)"},
            {"INSERT INTO portal_secrets (name, value) VALUES ('field', 'c2VjcmV0')"}},
           "anna@example.se 192.0.2.1 60\nfield c2VjcmV0\n"}}},
        {"the operators' desk",
         11,
         {"SELECT 'audit ' || id || ' ' || at || ' ' || actor || ' ' || action || ' ' ||"
          " subject || ' ' || detail FROM audit_log UNION ALL SELECT 'decision ' || score_id ||"
          " ' ' || decision || ' ' || reason || ' ' || decided_by FROM score_decisions UNION ALL"
          " SELECT 'text ' || name || ' ' || value FROM site_texts UNION ALL SELECT 'download '"
          " || id || ' ' || name || ' ' || size || ' ' || sha256 FROM downloads ORDER BY 1"},
         {{11,
           {{"INSERT INTO audit_log (at, actor_id, actor, action, subject, detail) VALUES"
             " (80, 1, 'anna@example.se', 'godkände poäng', '2', 'ok')"},
            {"INSERT INTO score_decisions (score_id, decision, reason, decided_by, decided_at)"
             " VALUES (2, 'rejected', 'fel tid', 'anna@example.se', 81)"},
            {"INSERT INTO site_texts (name, value) VALUES ('site_name', 'IK Mjölken')"},
            {"INSERT INTO downloads (name, data, size, sha256, added_at) VALUES"
             " ('tankrusch.deb', 'AQID', 3, 'abc', 82)"}},
           "audit 1 80 anna@example.se godkände poäng 2 ok\ndecision 2 rejected fel tid "
           "anna@example.se\ndownload 1 tankrusch.deb 3 abc\ntext site_name IK Mjölken\n"}}},
        {"referrer changes",
         8,
         {"SELECT id || ' ' || account_id || ' ' || changed_at || ' ' || referrer FROM"
          " referrer_changes ORDER BY id"},
         {{8,
           {{"INSERT INTO referrer_changes (account_id, changed_at, referrer) VALUES"
             " (1, 70, 'cecilia@example.se')"}},
           "1 1 70 cecilia@example.se\n"}}},
    };
    return all;
}

// Picks the fill for a database stopped at `version`, or null when the table is not there yet.
// Competitions have fills from 1, 3 and 11: version 2 takes the first, version 10 the second and
// version 11 the third.
const Fill* fillAt(const Sample& sample, int version) {
    const Fill* chosen = nullptr;
    for (const Fill& fill : sample.fills) {
        if (fill.from <= version) chosen = &fill;
    }
    return version < sample.since ? nullptr : chosen;
}

// Joins the rows of a one-column query into a single string, so that a whole table is compared at
// once. No rows give an empty string, which the upgrade test expects of a table without a fill.
std::string rowsOf(Database& database, const std::string& query) {
    auto sql = database.lease();
    std::string rows, row;
    // SOCI writes each fetched row into `row`. It throws on a null fetched without an indicator,
    // so a check must wrap a column that may be null in COALESCE.
    soci::statement statement = (sql->prepare << query, soci::into(row));
    statement.execute();
    while (statement.fetch()) rows += row + "\n";
    return rows;
}

class SchemaUpgradeTest : public ::testing::TestWithParam<Engine> {
  protected:
    // Has no tables yet, so a test can build the schema up to a version of its choice with
    // `migrate`.
    std::unique_ptr<Database> emptyDatabase() { return makeEmptyDatabase(GetParam()); }
};

// Each round builds one version's schema, writes the rows it could hold, upgrades and reads
// everything back. A new schema version joins the loop by itself, but a table or column it adds is
// checked only once a sample or fill names it.
TEST_P(SchemaUpgradeTest, EveryOlderSchemaKeepsItsRows) {
    // The latest version is included: nothing is left to upgrade then, and the newest fills are
    // checked against the schema they were written for.
    for (int version = 1; version <= latestSchemaVersion(); ++version) {
        SCOPED_TRACE("from version " + std::to_string(version));
        // A fresh database per version makes the ids start from 1 again, which the rows and the
        // expected texts rely on.
        std::unique_ptr<Database> database = emptyDatabase();
        migrate(*database, 1, version);
        for (const Sample& sample : samples()) {
            const Fill* fill = fillAt(sample, version);
            if (fill == nullptr) continue;
            // Held for one sample only, so this loop has no lease out when the upgrade starts.
            auto sql = database->lease();
            for (const EngineSql& statement : fill->statements) {
                // A refused insert is noted under the sample's name and the run goes on, so one
                // bad fill does not hide the state of the other tables.
                try {
                    *sql << statement.of(GetParam());
                } catch (const soci::soci_error& e) {
                    ADD_FAILURE() << sample.name << ": " << e.what();
                }
            }
        }
        // Without a third argument the upgrade goes on to the latest version. The result is the
        // number of steps taken, so it is 1 from the version before the latest and 0 from the
        // latest itself.
        EXPECT_EQ(migrate(*database, 2), latestSchemaVersion() - version);
        // All samples are read, also those that had nothing to fill. Their tables must exist by
        // now and be empty, so an upgrade step that puts rows of its own into one of them fails
        // here.
        for (const Sample& sample : samples()) {
            const Fill* fill = fillAt(sample, version);
            EXPECT_EQ(rowsOf(*database, sample.check.of(GetParam())),
                      fill ? fill->expected : std::string())
                << sample.name;
        }
        // The waiting record is the queue's work at the latest version too.
        if (version >= 4) {
            ManualClock clock;
            RecordStore records(*database, clock);
            // Score 1's record was written as pending and score 2's as failed, so the first is the
            // only one to hand out, whichever fill was used.
            std::optional<ReplayJob> job = records.claim(1);
            ASSERT_TRUE(job);
            EXPECT_EQ(job->scoreId, 1);
            // The row holds the text AQID with size 3; the claimed job must carry the three bytes
            // it encodes.
            EXPECT_EQ(job->record, "\x01\x02\x03");
            // Score 1 is now taken and a failed record is not offered, so a second claim comes
            // back empty.
            EXPECT_FALSE(records.claim(1));
        }
    }
}

// The names of the indexes, triggers and constraints a schema dump lists, without the
// words checks.
std::set<std::string> namedParts(const std::string& dump) {
    // A set, so the order in which the dump lists the parts does not count.
    std::set<std::string> names;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        // A line such as "index i on t: CREATE INDEX …" gives "index i on t", so a changed
        // definition under the same name goes unnoticed here. Without a colon the whole line is
        // kept.
        std::string name = line.substr(0, line.find(':'));
        // PostgreSQL ends the name it gives a CHECK constraint in _check. The last step may change
        // these, so they must not weigh in the comparison.
        if (name.ends_with("_check")) continue;
        if (name.starts_with("index ") || name.starts_with("trigger ") ||
            name.starts_with("constraint "))
            names.insert(name);
    }
    return names;
}

// The tables the last step made again keep every index, trigger and reference they had.
TEST_P(SchemaUpgradeTest, TheWordChecksKeepEveryIndexTriggerAndReference) {
    std::unique_ptr<Database> database = emptyDatabase();
    // Stops one step short of the latest, so the test follows whichever step is last. A new last
    // step that adds or removes an index, trigger or named constraint changes the set and fails
    // the comparison below.
    migrate(*database, 1, latestSchemaVersion() - 1);
    std::set<std::string> before = namedParts(schemaDump(*database));
    migrate(*database, 2);
    EXPECT_EQ(namedParts(schemaDump(*database)), before);
    // Two empty sets would also be equal, so this shows that names were found at all.
    EXPECT_FALSE(before.empty());

    // Names alone do not show that a reference still holds, and SQLite's catalogue has no row for
    // a foreign key, so the rest tries them with inserts. The account made first gets id 1, which
    // the later rows use.
    auto sql = database->lease();
    *sql << "INSERT INTO accounts (email, email_key, password_hash, display_name, created_at)"
            " VALUES ('a@b.se', 'a@b.se', 'x', 'A', 0)";
    // Account 9 does not exist, while 'confirm' is a permitted word, so the missing account is
    // what must be refused.
    EXPECT_THROW(*sql << "INSERT INTO tokens (token_hash, account_id, purpose, expires_at)"
                         " VALUES ('t', 9, 'confirm', 0)",
                 soci::soci_error)
        << "no such account";
    EXPECT_THROW(*sql << "INSERT INTO score_records (score_id, account_id, data, size, digest,"
                         " received_at, replay_state) VALUES (9, 1, '', 0, 'd', 0, 'pending')",
                 soci::soci_error)
        << "no such score";
    // The score is inserted with plain SQL, so the version can only rise through a trigger in the
    // database. A trigger lost when its table was made again would leave both numbers equal.
    long long listsBefore = 0, listsAfter = 0;
    *sql << "SELECT version FROM list_version", soci::into(listsBefore);
    *sql << "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
            " program_checksum, program_size, consistency_first, consistency_second, address,"
            " submitted_at, state) VALUES (1, 10, 20, 0, '', 0, 0, 0, 0, '', 0, 'listed')";
    *sql << "SELECT version FROM list_version", soci::into(listsAfter);
    EXPECT_EQ(listsAfter, listsBefore + 1) << "a listed score still counts as a change";
}

TEST_P(SchemaUpgradeTest, WordColumnsTakeOnlyTheirWords) {
    std::unique_ptr<Database> database = makeTestDatabase(GetParam());
    // One account and one score, both with id 1, go in first. Without them the rows below would be
    // refused for their references and not for their word.
    auto sql = database->lease();
    *sql << "INSERT INTO accounts (email, email_key, password_hash, display_name, created_at)"
            " VALUES ('a@b.se', 'a@b.se', 'x', 'A', 0)";
    *sql << "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
            " program_checksum, program_size, consistency_first, consistency_second, address,"
            " submitted_at, state) VALUES (1, 10, 20, 0, '', 0, 0, 0, 0, '', 0, 'flagged')";
    struct Case {
        const char* column;
        // The word goes in at `:w` and a fresh number at `:n`. `:n` must come first, because the
        // values are bound by position.
        std::string insert;  // with WORD for the word
        std::vector<std::string> taken;
    };
    // In each insert `:n` fills a column that may vary freely, such as `token_hash` or `digest`,
    // and the rest is valid. A refusal can then be put down to the word.
    const Case cases[] = {
        {"scores.state",
         "INSERT INTO scores (account_id, score, play_time, speed_count, processor,"
         " program_checksum, program_size, consistency_first, consistency_second, address,"
         " submitted_at, state) VALUES (1, 10, :n, 0, '', 0, 0, 0, 0, '', 0, :w)",
         {"listed", "flagged", "rejected"}},
        {"score_records.replay_state",
         "INSERT INTO score_records (score_id, account_id, data, size, digest, received_at,"
         " replay_state) VALUES (1, 1, '', 0, :n, 0, :w)",
         {"pending", "running", "verified", "failed"}},
        {"tokens.purpose",
         "INSERT INTO tokens (token_hash, account_id, purpose, expires_at) VALUES"
         " (:n, 1, :w, 0)",
         {"confirm", "reset"}},
        {"outbox.request",
         "INSERT INTO outbox (recipient, subject, body, created_at, failure, request) VALUES"
         " ('a@b.se', '', '', 0, :n, :w)",
         {"", "confirm", "reset"}},
    };
    // Raised before each insert, accepted or refused, so no number comes twice: the first case
    // accepts 101 to 103 and has 104 to 107 refused, and the second starts at 108.
    long long n = 100;
    for (const Case& c : cases) {
        for (const std::string& word : c.taken) {
            std::string key = std::to_string(++n);
            // The inner parentheses keep the commas of the SOCI expression from splitting the
            // macro's arguments.
            EXPECT_NO_THROW((*sql << c.insert, soci::use(key), soci::use(word)))
                << c.column << " " << word;
        }
        // None of these is permitted in any of the four columns: a wrong capital, an unknown word,
        // a trailing space and a single letter. The check must therefore compare the exact text.
        for (std::string word : {"Listed", "done", "confirm ", "x"}) {
            std::string key = std::to_string(++n);
            EXPECT_THROW((*sql << c.insert, soci::use(key), soci::use(word)), soci::soci_error)
                << c.column << " " << word;
        }
    }
}

// Runs each test of the class once per engine, with `engineName` supplying the ending of the
// test's name. A new TEST_P of this class is taken up without a change here.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpgradeTest,
                         ::testing::Values(Engine::sqlite, Engine::postgresql), engineName);

}  // namespace
}  // namespace tankrusch::portal::testing
