// SPDX-License-Identifier: GPL-3.0-or-later
// What the owner of scores is told of them on "Mitt konto": each internal reason as a
// Swedish sentence, and the page that shows them once the owner has logged in.
#include "portal/web/score_states.h"

#include <gtest/gtest.h>

#include "portal/http/record_endpoint.h"
#include "portal/service/game_replay.h"
#include "portal/service/portal_secrets.h"
#include "portal/service/replay_workers.h"
#include "portal/web/referrer_page.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

ScoreEntry flaggedFor(const std::string& reasons) {
    ScoreEntry entry;
    entry.state = ScoreState::flagged;
    entry.flagReasons = reasons;
    return entry;
}

TEST(ScoreStates, EveryReasonIsASentenceOfItsOwn) {
    const std::string reasons[] = {
        reasonInconsistent,
        reasonTampered,
        reasonUnknownBuild,
        reasonImplausible,
        reasonUnconfirmed,
        reasonNoRecord,
        std::string(reasonRecordMalformed) + ": truncated",
        reasonRecordTooLarge,
        reasonRecordTooLong,
        reasonReplayTooLong,
        reasonRecordTampered,
        std::string(reasonNotReproduced) + " (it reaches 1230)",
        std::string(reasonSameGame) + " 17",
        reasonTooManyTicks,
        reasonPlayTimeTooLong,
    };
    const std::string unknown = web::scoreStateText(flaggedFor("something new"));
    for (const std::string& reason : reasons) {
        std::string text = web::scoreStateText(flaggedFor(reason));
        EXPECT_NE(text, unknown) << reason;
        EXPECT_EQ(text.find(reason.substr(0, 8)), std::string::npos) << "in Swedish: " << text;
        EXPECT_EQ(text.back(), '.') << text;
    }
    EXPECT_EQ(web::scoreStateText(flaggedFor(reasonReplayPending)), "Verifieras…");
    // Waiting for the replay is not told beside a reason that keeps the score off the list.
    EXPECT_EQ(web::scoreStateText(
                  flaggedFor(std::string(reasonUnconfirmed) + "; " + reasonReplayPending)),
              web::scoreStateText(flaggedFor(reasonUnconfirmed)));
    ScoreEntry verified;
    verified.state = ScoreState::listed;
    verified.replay.state = ReplayState::verified;
    EXPECT_EQ(web::scoreStateText(verified), "Verifierad");
}

// Reads the stand-in record "SCORE": that score, unsteered.
class ScoreOnlyReplayer final : public GameReplayer {
  public:
    ReplayFindings replay(std::string_view record, long long) override {
        ReplayFindings findings;
        findings.score = std::stoi(std::string(record));
        findings.updates = 10;
        return findings;
    }
};

TEST(ScoreStates, TheOwnerSeesEachScoresStateOnTheAccountPage) {
    TestPortal portal(Engine::sqlite, true);
    portal.addAccount("anna@example.se", "GurkaTraktor47");
    FixedSystemFacts system = fastSystemFacts();
    ProgramFileFacts program = ClientFacts(system).programFileFacts();
    portal.services->builds.add(program.checksum, program.size, "1.0");
    Services& s = *portal.services;
    SubmissionEndpoint submissions({s.logins, s.scores, s.limits, s.settings});
    RecordEndpoint records({s.scores, s.records, s.limits, s.replaySignal, s.settings});
    ScoreOnlyReplayer replayer;
    ReplayWorkers workers(s, replayer);
    auto send = [&](std::int32_t score, const char* record) {
        GameSubmission submission{"anna@example.se", "GurkaTraktor47", score};
        submissions.handle(gameBody(submission), "192.0.2.1");
        if (record) records.handle(gameBody(submission) + recordSeparator + record, "192.0.2.1");
    };
    send(1100, "1100");  // verified
    send(1200, "1000");  // replays to another score
    workers.runOne(1);
    workers.runOne(1);
    send(1300, "1300");  // waits for its replay
    send(1400, nullptr);

    web::SiteSettings site;
    web::PageWriter writer(site);
    web::CsrfGuard csrf(false, site.publicUrl, portalSecret(s.database, "csrf-key"));
    web::ReferrerPage page({s.accounts, s.results, s.logins, s.scores, s.database}, csrf, writer);
    HttpRequest form;
    HttpResponse blank;
    std::string token = csrf.token(form, blank);
    std::string cookie = blank.headerValue("Set-Cookie");
    HttpRequest request;
    request.method = "POST";
    request.clientAddress = "192.0.2.1";
    request.headers.emplace_back("Cookie", cookie.substr(0, cookie.find(';')));
    request.addParams("email=anna%40example.se&password=GurkaTraktor47&referrer=&visa=1&csrf=");
    request.params.find("csrf")->second = token;
    HttpResponse shown;
    page.change(request, shown);
    EXPECT_EQ(shown.status, 200) << shown.body;
    const char* rows[] = {
        "<td>1400</td><td>", "Spelet skickade ingen inspelning av omgången.",
        "<td>1300</td><td>", "Verifieras…",
        "<td>1200</td><td>", "När vi spelar upp omgången når den inte poängen.",
        "<td>1100</td><td>", "Verifierad",
    };
    std::size_t at = 0;
    for (const char* row : rows) {
        at = shown.body.find(row, at);
        EXPECT_NE(at, std::string::npos) << row << "\n" << shown.body;
    }
    EXPECT_EQ(s.accounts.find("anna@example.se")->referrer, "") << "nothing changed";

    // Without the password, nothing of them is shown.
    request.params.find("password")->second = "gissat123";
    HttpResponse refused;
    page.change(request, refused);
    EXPECT_EQ(refused.body.find("Mina resultat"), std::string::npos);
}

}  // namespace
}  // namespace tankrusch::portal::testing
