// SPDX-License-Identifier: GPL-3.0-or-later
// Submissions over libcurl to the portal test server on 127.0.0.1: what goes over the wire,
// how much of the reply is read, and a library that is missing.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <stdexcept>
#include <thread>

#include "backends/curl/portal_submitter.h"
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
    // The server compares f8 and f9 with this file, the test binary itself, because the client
    // describes the executable it runs in.
    HttpExchangeTest() { server.program(testing::runningProgram()); }

    // The server comes before the client, which needs its port, and is destroyed after it.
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
    // libcurl can add an Expect header to a larger post by itself and hold the body back until the
    // server agrees. The portal's form must arrive without one.
    EXPECT_EQ(got["expect"], "");
    EXPECT_EQ(got["program"], "match") << "f8 and f9 describe the running program";
    EXPECT_EQ(got["f1"], "kalle@ek.se");
    EXPECT_EQ(got["f2"], "2");
    EXPECT_EQ(got["f3"], "hemligt");
    EXPECT_EQ(got["f4"], "500");
    EXPECT_EQ(got["f5"], "123456");
}

TEST_F(HttpExchangeTest, ATamperedScoreArrivesNegatedAndConsistent) {
    // The mark turns 500 into -500. The empty problem list shows that fa and fb were worked out
    // from the negated score, not from the original.
    record.tamperMark = true;
    client.submission.submit(record);
    auto got = server.last();
    EXPECT_EQ(got["f4"], "-500");
    EXPECT_EQ(got["problems"], "");
}

// The body with one field's value replaced.
std::string withField(std::string body, const std::string& name, const std::string& value) {
    // The name is matched with its "=" and, past the first field, its "&", so it cannot match
    // inside a longer name. In "f1=AA&f2=BB", f2 is found at 5, the name starts at 6 and the value
    // at 9. The field must be present in the body.
    std::size_t start = body.rfind(name + "=", 0) == 0 ? 0 : body.find("&" + name + "=") + 1;
    start += name.size() + 1;
    std::size_t end = body.find('&', start);
    return body.replace(start, (end == std::string::npos ? body.size() : end) - start, value);
}

TEST_F(HttpExchangeTest, TheServerFindsWhatIsWrongWithASubmission) {
    using Change = std::function<std::string(HighScoreRecord&, Submission&)>;
    // Replacement values are scrambled with the real key, so the server can decode them and
    // objects to the content, not the encoding.
    auto scrambled = [](const std::string& plain) { return scramble(plain, buildFieldKey()); };
    auto bodyOf = [](HighScoreRecord& r, Submission& s) { return s.buildBody(r); };
    struct Case {
        const char* name;
        Change body;
        std::string header;
        const char* problem;
    };
    const std::string form = submissionHeader;
    const Case cases[] = {
        {"score changed on the way",
         [&](HighScoreRecord& r, Submission& s) {
             // Only f4 changes. fa and fb still belong to the score of 500, which is how the
             // server notices.
             return withField(s.buildBody(r), "f4", scrambled("90000"));
         },
         form, "fa and fb inconsistent"},
        {"fields out of order",
         [](HighScoreRecord& r, Submission& s) {
             std::string body = s.buildBody(r);
             std::size_t f2 = body.find("&f2=");
             std::size_t f3 = body.find("&f3=");
             // Moves f2 to the front: "f1=A&f2=B&f3=C" becomes "f2=B&f1=A&f3=C". The last piece
             // brings its own "&" along.
             return body.substr(f2 + 1, f3 - f2 - 1) + "&" + body.substr(0, f2) + body.substr(f3);
         },
         form, "field 1 is not f1"},
        {"an & after the last field",
         [](HighScoreRecord& r, Submission& s) { return s.buildBody(r) + "&"; }, form,
         "more than eleven fields"},
        {"lowercase digits",
         [](HighScoreRecord& r, Submission& s) {
             std::string body = s.buildBody(r);
             // Skips the three characters of "f1=" and stops before the first "&". Lowering the
             // case then alters just the letters A-F.
             std::string f1 = body.substr(3, body.find('&') - 3);
             for (char& c : f1) c = static_cast<char>(std::tolower(c));
             return withField(body, "f1", f1);
         },
         form, "f1 not scrambled hex"},
        {"user name of 65 bytes",
         [&](HighScoreRecord& r, Submission& s) {
             // One byte over the limit of 64, so the boundary itself is tested.
             r.userName = std::string(65, 'u');
             return bodyOf(r, s);
         },
         form, "f1 longer than 64 bytes"},
        {"password of 17 bytes",
         [&](HighScoreRecord& r, Submission& s) {
             r.password = std::string(17, 'p');
             return bodyOf(r, s);
         },
         form, "f3 longer than 16 bytes"},
        {"another game number",
         [&](HighScoreRecord& r, Submission& s) {
             r.gameNumber = 3;
             return bodyOf(r, s);
         },
         form, "f2 not the game number 2"},
        {"minus zero",
         [&](HighScoreRecord& r, Submission& s) {
             return withField(s.buildBody(r), "f4", scrambled("-0"));
         },
         form, "f4 not signed decimal"},
        {"unknown processor",
         [&](HighScoreRecord& r, Submission& s) {
             return withField(s.buildBody(r), "f7", scrambled("CPU Z80"));
         },
         form, "f7 not a processor text"},
        {"another program file",
         [&](HighScoreRecord& r, Submission& s) {
             return withField(s.buildBody(r), "f9", scrambled("1"));
         },
         form, "program file facts"},
        {"credentials in a header", bodyOf, "Authorization: Basic dTpw", "authorization header"},
    };
    // The bodies are posted straight through the transport, since submit would build a correct
    // form of its own. That is also why the library is loaded here first.
    CurlTransport& transport = client.transport;
    ASSERT_TRUE(transport.load().ready());
    for (const Case& c : cases) {
        // Some cases change the record, so each works on a copy and the next starts from the
        // correct one.
        HighScoreRecord altered = record;
        std::string body = c.body(altered, client.submission);
        HttpOutcome outcome = transport.post({"http", "127.0.0.1", server.port, "/r0002.asp"},
                                             {"ZureVazu", c.header, body}, replyReadLimit);
        ASSERT_TRUE(outcome.responded) << c.name << ": " << outcome.failureText;
        std::string problems = server.last()["problems"];
        // The server may report several problems for one form, so it is enough that the text
        // contains the one sought.
        EXPECT_NE(problems.find(c.problem), std::string::npos) << c.name << ": " << problems;
    }

    // A program file the portal cannot read is a problem it reports, not a dropped request.
    server.program("/nowhere/tankrusch");
    EXPECT_EQ(client.submission.submit(record), 0);
    EXPECT_EQ(server.last()["program"], "unreadable");
}

TEST_F(HttpExchangeTest, OnlyTheFirst16383BytesOfTheReplyAreRead) {
    // The version line starts at byte 16383, just past what is read.
    server.reply("1" + std::string(16381, ' ') + "\n7" + std::string(50'000, 'x'));
    // The "1" and 16381 spaces fill bytes 0 to 16381 and the line break is byte 16382, the last
    // one read. The version line is therefore empty and gives 0.
    EXPECT_EQ(client.submission.submit(record), -2);
    EXPECT_EQ(record.status, 1);
    EXPECT_EQ(record.replyVersion, 0);

    // One space fewer puts the 7 at byte 16382, just inside the limit, so the version is read.
    server.reply("1" + std::string(16380, ' ') + "\n7" + std::string(50'000, 'x'));
    client.submission.submit(record);
    EXPECT_EQ(record.replyVersion, 7);
    EXPECT_EQ(record.replyText.size(), 255u);
}

TEST_F(HttpExchangeTest, OnlyA2xxResponseIsThePortalsAnswer) {
    struct Case {
        int httpStatus;
        std::int32_t status;
    };
    // Outside 2xx the status is 20000 plus the HTTP status, so 503 gives 20503. A redirect such as
    // 301 is reported in the same way and not followed.
    const Case cases[] = {{200, 0},     {299, 0},     {500, 20500}, {503, 20503},
                          {401, 20401}, {407, 20407}, {301, 20301}, {404, 20404}};
    for (const Case& c : cases) {
        server.reply("0\r\n9\r\n", c.httpStatus);
        // Set again for each case, because a successful one leaves 9 here. The reply always says
        // success with version 9, so a 3 that survives shows the body was ignored.
        record.replyVersion = 3;
        EXPECT_EQ(client.submission.submit(record), c.status == 0 ? 0 : -2) << c.httpStatus;
        EXPECT_EQ(record.status, c.status) << c.httpStatus;
        EXPECT_EQ(record.replyVersion, c.status == 0 ? 9 : 3) << c.httpStatus;
    }
}

TEST_F(HttpExchangeTest, TheProgramsOwnSubmitterMeasuresOnTheRealClock) {
    // This takes real seconds, as no quick clock is put in its place.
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
    // The first name matches no library. The second is expected to load, but has no libcurl
    // functions, so the lookup of the first one is what fails.
    const Case cases[] = {
        {"libtankrusch-none.so.4", "Kunde inte hitta libtankrusch-none.so.4"},
        {"libz.so.1", "Kunde inte hitta funktionen curl_easy_init i libz.so.1"},
    };
    for (const Case& c : cases) {
        CurlTransport transport({}, c.library);
        testing::QuickClockFacts system;
        ClientFacts facts(system);
        Submission submission(transport, facts, {"http", "127.0.0.1", 9}, buildFieldKey());
        // The second round uses the same transport, so a failed load must not leave it looking
        // ready or lose the message.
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
    // Each endpoint breaks one rule for the scheme, host or port. The last host has 254
    // characters, one more than a DNS name may have. All must end in the same code, with the
    // connection counted as never opened.
    const PortalEndpoint endpoints[] = {
        {"ftp", "127.0.0.1", 21},        {"http", "", 80},
        {"http", "evil@host", 80},       {"http", "h", 0},
        {"http", "127.0.0.1:1", 80},     {"http", "a\tb", 80},
        {"http", "portal.example.", 80}, {"http", "-a.example", 80},
        {"http", "[::1]", 80},           {"http", "a..b", 80},
        {"http", "b\x7F", 80},           {"http", std::string(254, 'a'), 80}};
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

// Answers one request on 127.0.0.1 with fixed bytes, whatever it asked.
class CannedServer {
  public:
    explicit CannedServer(std::string reply) : reply(std::move(reply)) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is left at 0, so the system picks a free one, and getsockname then tells which.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("the canned server cannot listen");
        }
        port = ntohs(address.sin_port);
        // Started last, when the socket is listening and the port is known. A client that connects
        // before accept runs simply waits in the queue.
        thread = std::thread([this] { answerOne(); });
    }
    ~CannedServer() {
        // Wakes the thread if no client ever came, so that join can return. The descriptor is
        // closed only after the thread has stopped using it.
        shutdown(listener, SHUT_RDWR);
        thread.join();
        close(listener);
    }

    int port = 0;

  private:
    void answerOne() {
        int s = accept(listener, nullptr, nullptr);
        if (s < 0) return;
        // The request's headers and its body, by its Content-Length.
        std::string request;
        char buffer[4096];
        std::size_t end = std::string::npos;
        std::size_t length = 0;
        // Reads on until the blank line is found and the whole body has followed: with the blank
        // line at 100 and a length of 20, that is 124 bytes. Closing with unread input could reset
        // the connection and lose the reply.
        while (end == std::string::npos || request.size() < end + 4 + length) {
            ssize_t got = recv(s, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
            if (end == std::string::npos && (end = request.find("\r\n\r\n")) != std::string::npos) {
                std::size_t field = request.find("Content-Length: ");
                // 16 is the length of "Content-Length: ", and the number ends at the line break.
                // Without the field the length stays 0 and the headers are enough.
                if (field != std::string::npos) length = std::stoul(request.substr(field + 16));
            }
        }
        // MSG_NOSIGNAL turns a client that has already gone into an error return instead of a
        // signal that would end the test program.
        send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(s);
    }

    std::string reply;
    int listener = -1;
    std::thread thread;
};

TEST(HttpLibrary, AReplyWithTwoDifferentLengthsIsAFailure) {
    struct Case {
        const char* name;
        const char* lengths;
        std::int32_t result;
        std::int32_t status;
    };
    const Case cases[] = {
        {"one length", "Content-Length: 3\r\n", 0, 0},
        {"the same length twice", "Content-Length: 3\r\ncontent-length: 3\r\n", 0, 0},
        {"two lengths", "Content-Length: 3\r\nContent-Length: 30\r\n", -2,
         CurlTransport::codeBase + 8},
        {"two lengths in one field", "Content-Length: 3, 30\r\n", -2, CurlTransport::codeBase + 8},
    };
    for (const Case& c : cases) {
        // The body is 3 bytes plus 27 spaces, 30 in all, so enough bytes arrive for either length.
        // A failure thus comes from the conflict and not from a reply cut short.
        CannedServer server(std::string("HTTP/1.1 200 OK\r\n") + c.lengths +
                            "Connection: close\r\n\r\n0\r\n" + std::string(27, ' '));
        PortalClient client(server.port);
        HighScoreRecord record = playerRecord();
        EXPECT_EQ(client.submission.submit(record), c.result) << c.name;
        EXPECT_EQ(record.status, c.status) << c.name << ": " << record.replyText;
    }
}

TEST(HttpLibrary, TheRealLibraryIsFoundByItsName) {
    CurlTransport transport;
    EXPECT_TRUE(transport.load().ready());
    // Loading again on a transport that already has its library must also report ready.
    EXPECT_TRUE(transport.load().ready());
}

}  // namespace
}  // namespace tankrusch
