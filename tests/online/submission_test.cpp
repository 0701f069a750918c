// One submission against a fake transport: the request, the form and its encoding, the
// tamper sign, the reply, and what each failure leaves in the record.
#include "protocol/submission.h"

#include <gtest/gtest.h>

#include "fake_transport.h"
#include "form.h"
#include "platform/headless/fixed_system_facts.h"

namespace tankrusch {
namespace {

using testing::FakeTransport;

const FieldKey key = *fieldKeyFromHex("A1B2C3D4E5F60718");

class SubmissionTest : public ::testing::Test {
  protected:
    SubmissionTest() {
        system.stepMillis = 10;
        system.machine = "i686";
        system.files[system.programPath] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
        record.userName = "kalle@ek.se";
        record.password = "hemligt";
        record.highScore = 500;
        record.playTime = 123456;
    }

    std::map<std::string, std::string> sentValues() {
        std::map<std::string, std::string> values;
        for (const auto& [name, value] : testing::formFields(transport.body)) {
            values[name] = name == "f2" ? value : testing::unscramble(value, key).value_or("?");
        }
        return values;
    }

    FixedSystemFacts system;
    ClientFacts facts{system};
    FakeTransport transport;
    Submission submission{transport, facts, {"http", "portal.test", 8080}, key};
    HighScoreRecord record;
};

TEST_F(SubmissionTest, PostsTheFormToThePortal) {
    EXPECT_EQ(submission.submit(record), 0);
    EXPECT_EQ(transport.agent, "ZureVazu");
    EXPECT_EQ(transport.scheme, "http");
    EXPECT_EQ(transport.host, "portal.test");
    EXPECT_EQ(transport.port, 8080);
    EXPECT_EQ(transport.verb, "POST");
    EXPECT_EQ(transport.object, "/r0002.asp");
    EXPECT_EQ(transport.header, "Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(transport.header.size(), 47u);
    EXPECT_EQ(transport.readLimit, 16383u);
    EXPECT_TRUE(transport.openHandles.empty()) << "every handle opened is closed";
}

TEST_F(SubmissionTest, FieldsInOrderEachScrambledButTheGameNumber) {
    submission.submit(record);
    const std::string& body = transport.body;
    ASSERT_EQ(body.rfind("f1=", 0), 0u);
    EXPECT_NE(body.find("&f2=2&f3="), std::string::npos);
    EXPECT_EQ(body.find_first_of("\r\n"), std::string::npos);

    auto fields = testing::formFields(body);
    std::vector<std::string> names;
    for (const auto& [name, value] : fields) {
        names.push_back(name);
        if (name == "f2") continue;
        EXPECT_EQ(value.size() % 2, 0u) << name;
        EXPECT_EQ(value.find_first_not_of("0123456789ABCDEF"), std::string::npos) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9",
                                               "fa", "fb"}));
    EXPECT_EQ(fields[0].second.size(), 22u) << "an 11-character user name gives 22 digits";

    auto values = sentValues();
    EXPECT_EQ(values["f1"], "kalle@ek.se");
    EXPECT_EQ(values["f3"], "hemligt");
    EXPECT_EQ(values["f4"], "500");
    EXPECT_EQ(values["f5"], "123456");
    EXPECT_EQ(values["f6"], "198");  // one reading per 10 ms
    EXPECT_EQ(values["f7"], "CPU INTEL PENTIUM");
    EXPECT_EQ(values["f8"], "3421780262");  // CRC-32 of "123456789"
    EXPECT_EQ(values["f9"], "9");
    EXPECT_EQ(record.highScore, 500);
}

TEST_F(SubmissionTest, TamperMarkSendsAndKeepsTheNegatedScore) {
    record.tamperMark = true;
    submission.submit(record);
    EXPECT_EQ(sentValues()["f4"], "-500");
    EXPECT_EQ(record.highScore, -500);
}

TEST_F(SubmissionTest, ProgramFileThatCannotBeOpenedSendsZeroFacts) {
    system.files.clear();
    EXPECT_EQ(submission.submit(record), 0);
    EXPECT_EQ(sentValues()["f8"], "0");
    EXPECT_EQ(sentValues()["f9"], "0");
}

TEST_F(SubmissionTest, RepliesSetStatusVersionAndTextFromTheirOwnBytes) {
    transport.reply = "1\r\n9999\r\nlong text";
    EXPECT_EQ(submission.submit(record), -2);
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.replyVersion, 9999);

    transport.reply = "0";
    EXPECT_EQ(submission.submit(record), 0);
    EXPECT_EQ(record.status, 0);
    EXPECT_EQ(record.replyVersion, 0);
    EXPECT_EQ(record.replyText, "0");
}

TEST_F(SubmissionTest, FailuresLeaveTheTransportsCodeAndNeverAccept) {
    using Step = FakeTransport::Step;
    struct Case {
        const char* name;
        std::vector<FakeTransport::Failure> failures;
        std::int32_t result;
        std::int32_t status;
        std::string text;
        int sends;
    };
    const std::string longText(200, 'e');
    const Case cases[] = {
        {"session", {{Step::Session, 12029, longText}}, -1, 12029, longText.substr(0, 127), 0},
        {"connection", {{Step::Connect, 12007, "no host"}}, -1, 12007, "no host", 0},
        // The later steps fail in turn; the last failure's information stands.
        {"request, then send and read",
         {{Step::Request, 10003, "request"},
          {Step::Send, 10005, "send"},
          {Step::Read, 10056, "read"}},
         -2,
         10056,
         "read",
         1},
        {"read", {{Step::Read, 10028, "timed out"}}, -2, 10028, "timed out", 1},
        // A failure without a code must not read as the portal's "accepted".
        {"send without a code",
         {{Step::Send, 0, ""}, {Step::Read, 0, ""}},
         -2,
         statusTransportFailure,
         "",
         1},
    };
    for (const Case& c : cases) {
        FakeTransport failing;
        failing.failures = c.failures;
        Submission s(failing, facts, {"http", "portal.test", 80}, key);
        HighScoreRecord r = record;
        r.replyVersion = 7;
        EXPECT_EQ(s.submit(r), c.result) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.replyText, c.text) << c.name;
        EXPECT_EQ(r.replyVersion, 7) << c.name << ": no reply, no new version";
        EXPECT_EQ(failing.sends, c.sends) << c.name;
        EXPECT_TRUE(failing.openHandles.empty()) << c.name;
    }
}

TEST_F(SubmissionTest, MissingLibraryOrEntryPointIsTriedAgainEachTime) {
    transport.loadResult = {"libcurl.so.4", "", "libcurl.so.4"};
    record.replyVersion = 5;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(submission.submit(record), -1);
        EXPECT_EQ(record.status, -1);
        EXPECT_EQ(record.replyText, "Kunde inte hitta libcurl.so.4");
        EXPECT_EQ(transport.loads, attempt);
    }
    EXPECT_EQ(transport.sends, 0);
    EXPECT_EQ(record.replyVersion, 5);
    EXPECT_EQ(record.highScore, 500) << "no connection, no sign change";

    transport.loadResult = {"", "curl_easy_perform", "libcurl.so.4"};
    EXPECT_EQ(submission.submit(record), -1);
    EXPECT_EQ(record.replyText, "Kunde inte hitta funktionen curl_easy_perform i libcurl.so.4");
}

}  // namespace
}  // namespace tankrusch
