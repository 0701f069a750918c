// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP server in-process: its time limit, its unknown paths and its access log.
#include "portal/http/portal_server.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "portal/http/routes.h"
#include "portal/service/text.h"
#include "portal_process.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Runs a PortalServer on a thread of the test process and sends it raw HTTP over loopback; the
// tests after the fixture's check the access line and the escaping of text without a server. The
// constructor binds before it starts the thread, so the port is known when a test begins. The
// server's threads write the log stream, so a test stops the server before reading it. The server
// is declared after the log, the routes and the hash queue it refers to, and is therefore
// destroyed before them.
class PortalServerTest : public ::testing::Test {
  protected:
    PortalServerTest() : portal(Engine::sqlite) {
        ServerSettings settings;
        settings.port = 0;
        settings.threads = 4;
        settings.bodyTimeout = std::chrono::seconds(1);
        routes = std::make_unique<PortalRoutes>(*portal.services, web::SiteSettings{}, hashes);
        server = std::make_unique<PortalServer>(*routes, hashes, settings, log);
        port = server->bind();
        serving = std::thread([this] { server->run(); });
    }
    ~PortalServerTest() override { stopServer(); }

    // After this the log is complete and no thread writes it any more.
    void stopServer() {
        // A test may stop the server itself and the destructor calls this again; after the join
        // the thread is no longer joinable, so the second call does nothing.
        if (!serving.joinable()) return;
        server->stop();
        serving.join();
    }

    // Ends with the blank line that closes the headers, so the caller appends the body directly;
    // length must be that body's size in bytes.
    std::string submissionHead(std::size_t length) {
        return "POST /r0002.asp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    }

    TestPortal portal;
    std::ostringstream log;  // written only by the server's threads until it stops
    std::unique_ptr<PortalRoutes> routes;
    HashQueue hashes{2, 8};
    std::unique_ptr<PortalServer> server;
    int port = 0;
    std::thread serving;
};

TEST_F(PortalServerTest, LogLinesNameThePathWithoutTheQuery) {
    std::string answer = rawExchange(port,
                                     "GET /confirmed?token=HEMLIGHET HTTP/1.1\r\nHost: x\r\n"
                                     "Connection: close\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;
    std::string body = gameBody({"anna@example.se", "GurkaTraktor47"});
    rawExchange(port, submissionHead(body.size()) + body);
    stopServer();
    std::string lines = log.str();
    EXPECT_EQ(lines.find("HEMLIGHET"), std::string::npos) << lines;
    EXPECT_NE(lines.find(" 127.0.0.1 GET /confirmed 404 "), std::string::npos) << lines;
    EXPECT_NE(lines.find(" 127.0.0.1 POST /r0002.asp 200 "), std::string::npos) << lines;
    // No account was added in this test, so the submission is answered with 200 and the reason
    // follows the duration as the line's note.
    EXPECT_NE(lines.find("ms unknown account\n"), std::string::npos) << lines;
}

// A video larger than the pieces it is read in: whole, in a part across pieces, as HEAD, and
// followed on the same connection by the next request.
TEST_F(PortalServerTest, AVideoIsStreamedInPiecesWholeOrInPart) {
    portal.services->builds.add(testBuildChecksum, testBuildSize, "1.0");
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    long long id = portal.services->scores.record(anna, scoreFacts(500)).id;
    std::string video(200'000, '\0');
    // i * 7 alone repeats every 256 bytes, which would hide a piece sent twice or out of place.
    // The second term shifts the pattern: byte 0 is 0, while byte 65536 is 5, as 65536 / 251 is
    // 261 and 261 modulo 256 is 5.
    for (std::size_t i = 0; i < video.size(); ++i) video[i] = static_cast<char>(i * 7 + i / 251);
    portal.services->videos.store(id, video);
    const std::string path = "/spelet.webm?score=" + std::to_string(id);
    auto body = [](const std::string& answer) {
        return answer.substr(answer.find("\r\n\r\n") + 4);
    };

    std::string whole =
        rawExchange(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(whole.rfind("HTTP/1.1 200", 0), 0u) << whole.substr(0, 300);
    EXPECT_NE(whole.find("Content-Length: 200000\r\n"), std::string::npos);
    // Compared with == inside EXPECT_TRUE, so a failure prints the size and not 200,000 binary
    // bytes.
    EXPECT_TRUE(body(whole) == video) << "a body of " << body(whole).size() << " bytes";

    // Both requests go out in one send, and only the second asks to close. The first range crosses
    // 65536 and 131072; both of its ends are included, so it holds 131080 - 65530 + 1 = 65551
    // bytes.
    std::string two = rawExchange(
        port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nRange: bytes=65530-131080\r\n\r\n" + "GET " +
                  path + " HTTP/1.1\r\nHost: x\r\nRange: bytes=0-9\r\n" +
                  "Connection: close\r\n\r\n");
    EXPECT_EQ(two.rfind("HTTP/1.1 206", 0), 0u) << two.substr(0, 300);
    EXPECT_NE(two.find("Content-Range: bytes 65530-131080/200000\r\n"), std::string::npos);
    // Starting at 1 skips the first answer's own status line at 0.
    std::size_t second = two.find("HTTP/1.1 206", 1);
    ASSERT_NE(second, std::string::npos) << "the next request on the connection is answered";
    EXPECT_TRUE(body(two.substr(0, second)) == video.substr(65530, 65551));
    EXPECT_TRUE(body(two.substr(second)) == video.substr(0, 10));

    std::string head =
        rawExchange(port, "HEAD " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // HEAD must announce the length of the whole video and yet send nothing after the headers.
    EXPECT_NE(head.find("Content-Length: 200000\r\n"), std::string::npos) << head;
    EXPECT_EQ(body(head), "");
}

TEST(AccessLine, HasTimeAddressMethodPathStatusAndDuration) {
    AccessRecord record{
        "192.0.2.1", "POST",          "/r0002.asp", 200, std::chrono::microseconds(84'200),
        true,        "score 7 listed"};
    EXPECT_EQ(formatAccessLine(record, 1'800'000'000),
              "2027-01-15T08:00:00Z 192.0.2.1 POST /r0002.asp 200 84.2ms score 7 listed");
    // A line break in the path would let a client start a log line of its own; escaped as %0D%0A
    // it stays within one line. The space becomes %20, so the fields can still be told apart by
    // spaces.
    record.path = "/a b\r\nforged";
    // An untimed record shows "-" where the duration stands, and an empty note leaves no space at
    // the end of the line.
    record.timed = false;
    record.note.clear();
    EXPECT_EQ(formatAccessLine(record, 1'800'000'000),
              "2027-01-15T08:00:00Z 192.0.2.1 POST /a%20b%0D%0Aforged 200 -");
    // C1 controls, which an 8-bit terminal obeys, and bytes that are not UTF-8 are escaped
    // in the path and the note alike; other characters stay as they are.
    record.path = "/\u009b2J\xff/bl\u00e5b\u00e4r\u20ac";
    // U+0085 is the two bytes C2 85 in UTF-8, so it is shown as two escapes. Spaces in the note
    // stay, unlike those in the path, because the note is the last field.
    record.note = "signed up x\u0085y@example.se\u009b";
    EXPECT_EQ(formatAccessLine(record, 1'800'000'000),
              "2027-01-15T08:00:00Z 192.0.2.1 POST /%C2%9B2J%FF/bl\u00e5b\u00e4r\u20ac 200 - "
              "signed up x%C2%85y@example.se%C2%9B");
}

TEST(PrintableText, EscapesControlsAndBrokenBytesOnly) {
    struct Case {
        const char* text;
        bool keepLines;
        const char* shown;
    };
    // keepLines spares the line feed alone: the carriage return in the same text still becomes
    // %0D. In the escape sequence only the ESC and DEL bytes change, and the printable "[2J"
    // between them stays.
    const Case cases[] = {
        {"anna@example.se", false, "anna@example.se"},
        {"\u00c5sa \u00d6berg \u20ac", false, "\u00c5sa \u00d6berg \u20ac"},
        {"a\u0085b\u009f", false, "a%C2%85b%C2%9F"},
        {"\x1b[2J\x7f", false, "%1B[2J%7F"},
        {"\xc3", false, "%C3"},  // a character cut short
        {"rad 1\nrad 2\r", true, "rad 1\nrad 2%0D"},
        {"rad 1\nrad 2", false, "rad 1%0Arad 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(printableText(c.text, c.keepLines), c.shown) << c.text;
}

}  // namespace
}  // namespace tankrusch::portal::testing
