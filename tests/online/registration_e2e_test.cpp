// SPDX-License-Identifier: GPL-3.0-or-later
// The registration dialog's procedure with a real submission over libcurl to the portal
// test server, the pages it opens requested from that server.
#include <gtest/gtest.h>

#include "app/registration_dialog.h"
#include "backends/headless/scripted_dialog_host.h"
#include "portal_fixture.h"
#include "support/headless_game.h"

namespace tankrusch {
namespace {

using std::chrono::milliseconds;

TEST(RegistrationEndToEnd, EachKindOfAnswerFromThePortal) {
    // `refuses` points only the client at a closed port; the server itself still runs and takes
    // page requests.
    enum Server { answers, silent, refuses };
    struct Case {
        const char* name;
        Server server;
        std::string reply;
        int httpStatus;
        const char* button;
        std::vector<std::string> pages;
        bool ended;
        std::int32_t bestScore;
        std::int32_t status;
    };
    const std::string retry = "F\xF6rs\xF6k igen";
    const std::string errorPage = "<html><body><h1>500 Internal Server Error</h1></body></html>";
    // The 503 body would read as accepted with version 9, yet neither may take effect: the HTTP
    // status wins. The long reply checks that 20,000 bytes after the two numbers do no harm. In
    // the last two rows libcurl's own codes are added to the base: 7 is a failed connection and 28
    // a timeout.
    const Case cases[] = {
        {"accepted", answers, "0", 200, "Skickar...", {}, true, 0, 0},
        {"status 1", answers, "1\r\n", 200, retry.c_str(), {"/reg2.htm"}, false, 777, 1},
        {"status 2",
         answers,
         "2",
         200,
         retry.c_str(),
         {"/getpass.htm?mail=kalle%40ek.se"},
         false,
         777,
         2},
        {"newer version",
         answers,
         "1\r\n4\r\n",
         200,
         retry.c_str(),
         {"/version.htm?gameid=4", "/reg2.htm"},
         true,
         777,
         1},
        {"error page", answers, errorPage, 200, "Skickar...", {}, false, 777, statusNoNumber},
        // A failing server or proxy: its body is not the portal's answer.
        {"server error",
         answers,
         "0\r\n9\r\n",
         503,
         "Skickar...",
         {},
         false,
         777,
         statusHttpBase + 503},
        {"longer than one read",
         answers,
         "0\r\n3\r\n" + std::string(20'000, '#'),
         200,
         "Skickar...",
         {},
         true,
         0,
         0},
        {"connection refused",
         refuses,
         "",
         0,
         "Skickar...",
         {},
         false,
         777,
         CurlTransport::codeBase + 7},
        {"never answers",
         silent,
         "",
         0,
         "Skickar...",
         {},
         false,
         777,
         CurlTransport::codeBase + 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own server, client and game, so no page, version or score carries
        // over to the next.
        testing::PortalServer server{TANKRUSCH_TEST_FIELD_KEY};
        server.program(testing::runningProgram());
        // Set before the dialog runs, because the server reads its mode while it handles the
        // submission.
        if (c.server == silent) server.silent();
        if (c.server == answers) server.reply(c.reply, c.httpStatus);
        int port = c.server == refuses ? testing::closedPort() : server.port;
        // Short enough for the silent server to be given up on soon; ample for the others.
        milliseconds exchange = c.server == silent ? milliseconds(1500) : milliseconds(30'000);
        // In the silent case the client gives up after 1500 ms, long before the server would let
        // go of the connection by itself.
        testing::PortalClient client(port, {milliseconds(5000), exchange});
        // Uses the server's real port even when the client gets the closed one, so a page opened
        // by mistake would still show up in pages().
        testing::PortalBrowser browser(server.port);
        testing::ControlledGame game{50'000};
        game.controller.gameOver = true;
        game.run.BestScore.set(777);
        HighScoreRecord& record = game.run.highScoreRecord;

        RegistrationDialog procedure(game.controller, game.run, client.submission, browser,
                                     game.clock);
        ScriptedDialogHost host;
        // Queues the player's actions; they are played when host.run() opens the dialog.
        host.then([](ScriptedDialog& d) {
            d.type(RegistrationDialog::userNameField, "kalle@ek.se");
            d.type(RegistrationDialog::passwordField, "hemligt");
            d.command(RegistrationDialog::okButton);
        });
        host.run(RegistrationDialog::dialogTemplate(), procedure);
        DialogRecord shown = host.shown.back();

        EXPECT_EQ(shown.items[RegistrationDialog::okButton], c.button);
        // The list is compared whole: order, query and the absence of other pages all count.
        EXPECT_EQ(server.pages(), c.pages);
        EXPECT_EQ(shown.ended, c.ended);
        EXPECT_EQ(game.run.BestScore.get(), c.bestScore);
        // The reply text is printed when the status differs, to show what the client actually
        // received.
        EXPECT_EQ(record.status, c.status) << record.replyText;
        EXPECT_EQ(game.controller.askPlayAgain, c.status == 0);
        // A refused connection leaves the server without a report, so there is nothing to check.
        // The silent case is checked as well: last() waits for the report even though the client
        // has already given up.
        if (c.server != refuses) {
            auto got = server.last();
            EXPECT_EQ(got["problems"], "");
            // The score on the wire must be the one the case started with, also where acceptance
            // has since cleared it to 0.
            EXPECT_EQ(got["f4"], "777");
        }
    }
}

}  // namespace
}  // namespace tankrusch
