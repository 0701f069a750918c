// SPDX-License-Identifier: GPL-3.0-or-later
// The portal over HTTPS: the same submission endpoint behind TLS, with a certificate made for
// the test, and the handshake's deadline.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "portal/http/portal_server.h"
#include "portal_process.h"
#include "raw_client.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Tests the portal over TLS in three ways: a curl request to a serving portal, a silent client
// against a server run inside the test, and a start with a missing certificate. Before each test
// the fixture makes a folder with a new certificate, its key and an initialised database, and
// removes it afterwards. This function is curl's callback for both body and headers, appending
// each piece to the string passed along. It must return the full byte count, because curl takes
// any other number as a failed write and ends the transfer.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

class TlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // curl would take a proxy from these variables, while the server listens on this machine.
        unsetenv("https_proxy");
        unsetenv("all_proxy");
        unsetenv("ALL_PROXY");
        // The process id keeps test programs running side by side out of each other's folder.
        // Tests within one process share the name, so the folder is emptied before use.
        folder = ::testing::TempDir() + "/portal-tls-" + std::to_string(getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout " +
            folder + "/key.pem -out " + folder + "/cert.pem 2>/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << "openssl cannot make a test certificate";
        database = "sqlite:" + folder + "/portal.db";
        ASSERT_EQ(runPortalCommand({"init", "--database", database}).exitCode, 0);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
    std::string database;
};

TEST_F(TlsTest, SubmissionIsAnsweredOverHttpsWithStrictTransportSecurity) {
    ServingPortal portal({"--database", database, "--field-key", TANKRUSCH_TEST_FIELD_KEY,
                          "--tls-cert", folder + "/cert.pem", "--tls-key", folder + "/key.pem"});
    ASSERT_NE(portal.log().find("listening on https://"), std::string::npos);
    std::string body = gameBody({"anna@example.se", "GurkaTraktor47"});
    std::string reply;
    std::string head;
    CURL* curl = curl_easy_init();
    std::string url = "https://127.0.0.1:" + std::to_string(portal.port()) + "/r0002.asp";
    std::string ca = folder + "/cert.pem";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Being self-signed, the certificate serves as its own authority, so verification stays
    // switched on.
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    // curl keeps only the pointer, so the body must live until the transfer is done. Setting it
    // also makes the request a POST.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &keep);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Freed before the assertion, which would leave the function on failure.
    curl_easy_cleanup(curl);
    ASSERT_EQ(result, CURLE_OK) << curl_easy_strerror(result);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply, "1\r\n3\r\n");  // the certificate was verified; no such account
    EXPECT_NE(head.find("Strict-Transport-Security: max-age="), std::string::npos) << head;
}

class AnswersNothing final : public RequestHandler {
  public:
    void handle(const HttpRequest&, HttpResponse&) override {}
};

// A client that connects and never starts the handshake holds its connection no longer than
// a request's header time, and is logged with its address.
TEST_F(TlsTest, AHandshakeNotBegunIsCutOffAtTheHeaderTime) {
    AnswersNothing handler;
    HashQueue hashes(1, 1);
    std::ostringstream log;
    ServerSettings settings;
    // Port 0 lets the system choose a free port, which bind() returns.
    settings.port = 0;
    settings.threads = 1;
    settings.headerTimeout = std::chrono::seconds(1);
    settings.tlsCert = folder + "/cert.pem";
    settings.tlsKey = folder + "/key.pem";
    auto server = std::make_unique<PortalServer>(handler, hashes, settings, log);
    int port = server->bind();
    // run() occupies its thread until stop() is called. The port is bound before that, so the
    // client can connect without waiting for the thread to start.
    std::thread serving([&] { server->run(); });
    // An address of its own makes this client recognisable in the log line checked below.
    RawClient silent(port, "127.0.0.11");
    // Sends nothing and waits up to three seconds, well beyond the one-second header time.
    silent.read(std::chrono::milliseconds(3000));
    EXPECT_TRUE(silent.closed());
    // The server is stopped, its thread joined and the object destroyed before the log is read, so
    // nothing writes to the stream any more.
    server->stop();
    serving.join();
    server.reset();
    EXPECT_NE(log.str().find(" 127.0.0.11 - - - "), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("TLS handshake not done within 1 s"), std::string::npos) << log.str();
}

TEST_F(TlsTest, UnreadableCertificateIsAFailureWithItsReason) {
    // The key exists and only the certificate is missing, so the reason must name the certificate.
    CommandResult result =
        runPortalCommand({"serve", "--database", database, "--port", "0", "--tls-cert",
                          folder + "/missing.pem", "--tls-key", folder + "/key.pem"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot load the TLS certificate"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace tankrusch::portal::testing
