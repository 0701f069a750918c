// SPDX-License-Identifier: GPL-3.0-or-later
// One submission against a fake transport: the request, the form and its encoding, the
// tamper sign, the reply, and what each failure leaves in the record.
#include "protocol/submission.h"

#include <gtest/gtest.h>

#include "backends/headless/fixed_system_facts.h"
#include "backends/headless/scripted_http_transport.h"

namespace tankrusch {
namespace {

// Runs one submission at a time against a scripted transport and checks both what was posted and
// what the HighScoreRecord holds afterwards. The fixture sets up fixed machine facts, a filled
// record and the key; a test calls submit, then reads transport.form as posted or decodes its body
// with the same key through sent(). The results tell three outcomes apart: 0 for an accepted
// score, -1 when no connection came about, -2 when one did but brought no acceptance. Tests that
// need several outcomes build a new transport and copy the record, so nothing carries over between
// cases.
const FieldKey key = *fieldKeyFromHex("A1B2C3D4E5F60718");

class SubmissionTest : public ::testing::Test {
  protected:
    // The members are already built when this body runs, so the facts read the system at
    // submission time and not at construction. That is also why a test can still change system or
    // record before it calls submit.
    SubmissionTest() {
        system.stepMillis = 10;
        system.machine = "i686";
        // These nine bytes are the customary check input for CRC-32, whose known result is
        // 0xCBF43926, or 3421780262 in decimal.
        system.files[system.programPath] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
        record.userName = "kalle@ek.se";
        record.password = "hemligt";
        record.highScore = 500;
        record.playTime = 123456;
    }

    // The form last posted, as the portal reads it.
    SubmissionForm sent() {
        // Decoding with the key that scrambled the form proves the round trip. A body that does
        // not decode fails the expectation with its reason, and the empty form returned then lets
        // the test go on without reading an empty optional.
        DecodedForm decoded = decodeSubmissionForm(transport.form.body, key);
        EXPECT_TRUE(decoded.form) << decoded.problem;
        return decoded.form.value_or(SubmissionForm{});
    }

    // Declaration order matters here: facts is built from system, and submission from transport
    // and facts, so each must stand below what it uses.
    FixedSystemFacts system;
    ClientFacts facts{system};
    ScriptedHttpTransport transport;
    Submission submission{transport, facts, {"http", "portal.test", 8080}, key};
    HighScoreRecord record;
};

TEST_F(SubmissionTest, PostsTheFormToThePortal) {
    EXPECT_EQ(submission.submit(record), 0);
    EXPECT_EQ(transport.posts, 1);
    EXPECT_EQ(transport.form.agent, "ZureVazu");
    EXPECT_EQ(transport.endpoint.scheme, "http");
    EXPECT_EQ(transport.endpoint.host, "portal.test");
    EXPECT_EQ(transport.endpoint.port, 8080);
    EXPECT_EQ(transport.endpoint.path, "/r0002.asp");
    EXPECT_EQ(transport.form.header, "Content-Type: application/x-www-form-urlencoded");
    // 14 characters of name, colon and blank plus 33 of media type make 47, so the header carries
    // no line break of its own.
    EXPECT_EQ(transport.form.header.size(), 47u);
    EXPECT_EQ(transport.replyLimit, 16383u);
}

TEST_F(SubmissionTest, FieldsInOrderEachScrambledButTheGameNumber) {
    submission.submit(record);
    const std::string& body = transport.form.body;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    ASSERT_EQ(body.rfind("f1=", 0), 0u);
    EXPECT_NE(body.find("&f2=2&f3="), std::string::npos);
    EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos);

    // The 3 stands for "f1="; each character of the name becomes two digits, so 11 characters give
    // 22.
    EXPECT_EQ(body.substr(0, body.find('&')).size(), 3 + 22u)
        << "an 11-character user name gives 22 digits";

    SubmissionForm form = sent();
    EXPECT_EQ(form.userName, "kalle@ek.se");
    EXPECT_EQ(form.password, "hemligt");
    EXPECT_EQ(form.score, 500);
    EXPECT_EQ(form.playTime, 123456);
    EXPECT_EQ(form.speedCount, 198);  // one reading per 10 ms
    EXPECT_EQ(form.processor, "CPU INTEL PENTIUM");
    EXPECT_EQ(form.programChecksum, 3421780262u);  // CRC-32 of "123456789"
    EXPECT_EQ(form.programSize, 9u);
    EXPECT_TRUE(form.consistent);
    // Without the tamper mark the score in the record keeps its sign.
    EXPECT_EQ(record.highScore, 500);
}

TEST_F(SubmissionTest, TamperMarkSendsAndKeepsTheNegatedScore) {
    record.tamperMark = true;
    submission.submit(record);
    EXPECT_EQ(sent().score, -500);
    // The negation is written back to the caller's record and not just into the form, so 500 turns
    // into -500 in both places.
    EXPECT_EQ(record.highScore, -500);
}

TEST_F(SubmissionTest, ProgramFileThatCannotBeOpenedSendsZeroFacts) {
    // With no file to open, checksum and size go out as 0 and the submission is still made and
    // accepted.
    system.files.clear();
    EXPECT_EQ(submission.submit(record), 0);
    EXPECT_EQ(sent().programChecksum, 0u);
    EXPECT_EQ(sent().programSize, 0u);
}

TEST_F(SubmissionTest, RepliesSetStatusVersionAndTextFromTheirOwnBytes) {
    // The first line is the status and the second the version. A status other than 0 is a refusal,
    // so submit returns -2 although the HTTP exchange itself succeeded.
    transport.outcome = ScriptedHttpTransport::response(200, "1\r\n9999\r\nlong text");
    EXPECT_EQ(submission.submit(record), -2);
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.replyVersion, 9999);

    // This reply has no second line, so the version must fall back to 0 and not keep the 9999 of
    // the reply before. The 201 shows that success is not limited to status 200.
    transport.outcome = ScriptedHttpTransport::response(201, "0");
    EXPECT_EQ(submission.submit(record), 0);
    EXPECT_EQ(record.status, 0);
    EXPECT_EQ(record.replyVersion, 0);
    EXPECT_EQ(record.replyText, "0");
}

TEST_F(SubmissionTest, FailuresLeaveTheirCodeAndNeverAccept) {
    using T = ScriptedHttpTransport;
    struct Case {
        const char* name;
        HttpOutcome outcome;
        std::int32_t result;
        std::int32_t status;
        std::string text;
        std::int32_t sentScore;  // what the record holds afterwards with the tamper mark set
    };
    // Longer than the record keeps: of these 200 characters the first 127 must remain.
    const std::string longText(200, 'e');
    // An HTTP status outside 2xx is recorded as 20000 plus the status, so 503 becomes 20503 and
    // cannot be mistaken for a status sent by the portal. The sign of the score follows the
    // connection: it stays 500 where the result is -1 and becomes -500 where it is -2.
    const Case cases[] = {
        {"no session", T::failure(false, 10002, longText), -1, 10002, longText.substr(0, 127), 500},
        {"unusable address", T::failure(false, 10003, "no host"), -1, 10003, "no host", 500},
        {"refused", T::failure(true, 10007, "refused"), -2, 10007, "refused", -500},
        {"timed out", T::failure(true, 10028, "timed out"), -2, 10028, "timed out", -500},
        // A failure without a code must not read as the portal's "accepted".
        {"no code", T::failure(true, 0, ""), -2, statusTransportFailure, "", -500},
        // Only a 2xx response is the portal's answer, whatever its body says.
        {"server error", T::response(500, "0"), -2, 20500, "HTTP status 500", -500},
        {"unavailable", T::response(503, "0\n9"), -2, 20503, "HTTP status 503", -500},
        {"unauthorised", T::response(401, "0"), -2, 20401, "HTTP status 401", -500},
        {"proxy login", T::response(407, "0"), -2, 20407, "HTTP status 407", -500},
        {"redirect", T::response(301, "0"), -2, 20301, "HTTP status 301", -500},
        {"informational", T::response(100, "0"), -2, 20100, "HTTP status 100", -500},
        // A body that is not the portal's sets no version.
        {"error page", T::response(200, "Service Unavailable\n503 error"), -2, statusNoNumber,
         "Service Unavailable\n503 error", -500},
    };
    for (const Case& c : cases) {
        T failing;
        failing.outcome = c.outcome;
        Submission s(failing, facts, {"http", "portal.test", 80}, key);
        HighScoreRecord r = record;
        // A value that none of the replies contains, so an unwanted write to the version would
        // show.
        r.replyVersion = 7;
        r.tamperMark = true;
        r.gameRecord = {1, 2, 3};  // sent only after an accepted submission
        EXPECT_EQ(s.submit(r), c.result) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.replyText, c.text) << c.name;
        EXPECT_EQ(r.replyVersion, 7) << c.name << ": no answer of the portal, no new version";
        EXPECT_EQ(r.highScore, c.sentScore) << c.name;
        // One post means that the game record set above was held back after the failure.
        EXPECT_EQ(failing.posts, 1) << c.name;
    }
}

TEST_F(SubmissionTest, AnAcceptedScoreSendsItsRecordAfterTheSameBodyWhateverComesOfIt) {
    using T = ScriptedHttpTransport;
    submission.submit(record);
    // The form of a submission without a game record, kept as the yardstick for the first post of
    // each case below.
    const HttpForm withoutRecord = transport.form;

    // Bytes of every kind, the separator's and NUL among them, go as they are.
    const std::string bytes("\x01x\0&fr=\xFF", 9);
    // The explicit length keeps the bytes after the inner NUL; it counts the eight written bytes
    // and the literal's closing NUL.
    record.gameRecord.assign(bytes.begin(), bytes.end());
    const HttpOutcome answers[] = {T::response(200, "0"), T::response(200, "3"),
                                   T::response(500, "0"), T::failure(true, 10007, "refused"),
                                   T::failure(false, 10002, "no session")};
    for (const HttpOutcome& answer : answers) {
        T t;
        // The outcomes are used up in order: the first answers the submission, the second the game
        // record that follows it.
        t.nextOutcomes = {T::response(200, "0\n3"), answer};
        Submission s(t, facts, {"https", "portal.test", 8443}, key);
        HighScoreRecord r = record;
        // Result, status, text and version all come from the first reply. The second answer, be it
        // a refusal, an HTTP error or a lost connection, changes none of them.
        EXPECT_EQ(s.submit(r), 0);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.replyText, "0\n3");
        EXPECT_EQ(r.replyVersion, 3);
        ASSERT_EQ(t.posted.size(), 2u);
        const T::Post& submitted = t.posted[0];
        const T::Post& recorded = t.posted[1];
        EXPECT_EQ(submitted.endpoint.path, "/r0002.asp");
        EXPECT_EQ(submitted.form.header, withoutRecord.header);
        EXPECT_EQ(submitted.form.body, withoutRecord.body) << "the submission is as it was";
        EXPECT_EQ(recorded.endpoint.scheme, "https");
        EXPECT_EQ(recorded.endpoint.host, "portal.test");
        EXPECT_EQ(recorded.endpoint.port, 8443);
        EXPECT_EQ(recorded.endpoint.path, "/r0002-record");
        EXPECT_EQ(recorded.form.agent, "ZureVazu");
        EXPECT_EQ(recorded.form.header, "Content-Type: application/octet-stream");
        // The record follows the submitted body unescaped. Its bytes contain "&fr=" themselves, so
        // a search for the last separator would cut in the wrong place.
        EXPECT_EQ(recorded.form.body, submitted.form.body + "&fr=" + bytes);
    }
}

TEST_F(SubmissionTest, MissingLibraryOrEntryPointIsTriedAgainEachTime) {
    // The three strings are the library that is missing, the function that is missing and the
    // library's name for the message; an empty one means nothing is missing there.
    transport.loadResult = {"libcurl.so.4", "", "libcurl.so.4"};
    record.replyVersion = 5;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(submission.submit(record), -1);
        EXPECT_EQ(record.status, -1);
        EXPECT_EQ(record.replyText, "Kunde inte hitta libcurl.so.4");
        // The count of loads rises with each attempt, so a failed load is not remembered and a
        // library installed meanwhile can be found.
        EXPECT_EQ(transport.loads, attempt);
    }
    EXPECT_EQ(transport.posts, 0);
    EXPECT_EQ(record.replyVersion, 5);
    EXPECT_EQ(record.highScore, 500) << "no connection, no sign change";

    transport.loadResult = {"", "curl_easy_perform", "libcurl.so.4"};
    EXPECT_EQ(submission.submit(record), -1);
    EXPECT_EQ(record.replyText, "Kunde inte hitta funktionen curl_easy_perform i libcurl.so.4");
}

}  // namespace
}  // namespace tankrusch
