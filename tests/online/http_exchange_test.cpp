// Submissions over libcurl to the portal test server on 127.0.0.1: what goes over the wire,
// how much of the reply is read, and a library that is missing.
#include <gtest/gtest.h>

#include "form.h"
#include "online/portal_submitter.h"
#include "portal_fixture.h"

namespace tankrusch {
namespace {

using testing::PortalClient;
using testing::PortalServer;

HighScoreRecord playerRecord() {
    HighScoreRecord record;
    record.userName = "kalle@ek.se";
    record.password = "hemligt";
    record.highScore = 500;
    record.playTime = 123456;
    return record;
}

class HttpExchangeTest : public ::testing::Test {
  protected:
    HttpExchangeTest() { server.program(testing::runningProgram()); }

    PortalServer server{TANKRUSCH_TEST_FIELD_KEY};
    PortalClient client{server.port};
    HighScoreRecord record = playerRecord();
};

TEST_F(HttpExchangeTest, TheRequestIsTheFormThePortalExpects) {
    server.reply("0");
    EXPECT_EQ(client.submission.submit(record), 0);
    EXPECT_EQ(record.status, 0);

    auto got = server.last();
    EXPECT_EQ(got["problems"], "") << "the server's checks of order, encoding, fa, fb";
    EXPECT_EQ(got["method"], "POST");
    EXPECT_EQ(got["path"], "/r0002.asp");
    EXPECT_EQ(got["host"], "127.0.0.1:" + std::to_string(server.port));
    EXPECT_EQ(got["user_agent"], "ZureVazu");
    EXPECT_EQ(got["content_type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(got["expect"], "");
    EXPECT_EQ(got["program"], "match") << "f8 and f9 describe the running program";
    EXPECT_EQ(got["f1"], "kalle@ek.se");
    EXPECT_EQ(got["f2"], "2");
    EXPECT_EQ(got["f3"], "hemligt");
    EXPECT_EQ(got["f4"], "500");
    EXPECT_EQ(got["f5"], "123456");
}

TEST_F(HttpExchangeTest, ATamperedScoreArrivesNegatedAndConsistent) {
    record.tamperMark = true;
    client.submission.submit(record);
    auto got = server.last();
    EXPECT_EQ(got["f4"], "-500");
    EXPECT_EQ(got["problems"], "");
}

TEST_F(HttpExchangeTest, TheServerNoticesAnAlteredScore) {
    // A body whose score was changed after the consistency values were made.
    CurlTransport& transport = client.transport;
    transport.load();
    std::string body = client.submission.buildBody(record);
    auto fields = testing::formFields(body);
    std::string altered;
    for (const auto& [name, value] : fields) {
        altered += (altered.empty() ? "" : "&") + name + "=" +
                   (name == "f4" ? scramble("90000", buildFieldKey()) : value);
    }
    auto session = transport.openSession("ZureVazu");
    auto connection = transport.connect(session, "http", "127.0.0.1", server.port);
    auto request = transport.openRequest(connection, "POST", "/r0002.asp");
    ASSERT_TRUE(transport.send(request, submissionHeader, altered));
    EXPECT_NE(server.last()["problems"].find("fa inconsistent"), std::string::npos);
    transport.close(request);
    transport.close(connection);
    transport.close(session);
}

TEST_F(HttpExchangeTest, OnlyTheFirst16383BytesOfTheReplyAreRead) {
    // The version line starts at byte 16383, just past what is read.
    server.reply("1" + std::string(16381, ' ') + "\n7" + std::string(50'000, 'x'));
    EXPECT_EQ(client.submission.submit(record), -2);
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.replyVersion, 0);

    server.reply("1" + std::string(16380, ' ') + "\n7" + std::string(50'000, 'x'));
    client.submission.submit(record);
    EXPECT_EQ(record.replyVersion, 7);
    EXPECT_EQ(record.replyText.size(), 255u);
}

TEST_F(HttpExchangeTest, TheProgramsOwnSubmitterMeasuresOnTheRealClock) {
    PortalSubmitter real({"http", "127.0.0.1", server.port});
    server.reply("0");
    EXPECT_EQ(real.submit(record), 0);
    auto got = server.last();
    EXPECT_EQ(got["problems"], "");
    EXPECT_EQ(got["program"], "match");
    EXPECT_GT(std::stol(got["f6"]), 0) << "the speed count of three to four real seconds";
    HostSystemFacts host;
    EXPECT_EQ(got["f7"], ClientFacts(host).describeProcessor());
}

TEST(HttpLibrary, AMissingLibraryOrEntryPointIsNamedAndLookedForAgain) {
    struct Case {
        const char* library;
        std::string text;
    };
    const Case cases[] = {
        {"libtankrusch-none.so.4", "Kunde inte hitta libtankrusch-none.so.4"},
        {"libz.so.1", "Kunde inte hitta funktionen curl_easy_init i libz.so.1"},
    };
    for (const Case& c : cases) {
        CurlTransport transport({}, c.library);
        testing::QuickClockFacts system;
        ClientFacts facts(system);
        Submission submission(transport, facts, {"http", "127.0.0.1", 9}, buildFieldKey());
        for (int attempt = 0; attempt < 2; ++attempt) {
            HighScoreRecord record = playerRecord();
            EXPECT_EQ(submission.submit(record), -1) << c.library;
            EXPECT_EQ(record.status, -1) << c.library;
            EXPECT_EQ(record.replyText, c.text) << c.library;
            EXPECT_EQ(record.replyVersion, 3) << c.library;
        }
    }
}

TEST(HttpLibrary, AnAddressThatCannotBeReachedFailsTheConnection) {
    const PortalEndpoint endpoints[] = {
        {"ftp", "127.0.0.1", 21}, {"http", "", 80}, {"http", "evil@host", 80}, {"http", "h", 0}};
    for (const PortalEndpoint& endpoint : endpoints) {
        CurlTransport transport;
        testing::QuickClockFacts system;
        ClientFacts facts(system);
        Submission submission(transport, facts, endpoint, buildFieldKey());
        HighScoreRecord record = playerRecord();
        EXPECT_EQ(submission.submit(record), -1) << endpoint.scheme << "://" << endpoint.host;
        EXPECT_EQ(record.status, CurlTransport::codeBase + 3) << endpoint.host;
    }
}

TEST(HttpLibrary, TheRealLibraryIsFoundByItsName) {
    CurlTransport transport;
    EXPECT_TRUE(transport.load().ready());
    EXPECT_TRUE(transport.load().ready());
}

}  // namespace
}  // namespace tankrusch
