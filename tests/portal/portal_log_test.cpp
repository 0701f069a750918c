// SPDX-License-Identifier: GPL-3.0-or-later
// What the portal's log says of a score: on arrival whether it only waits for its record or
// is flagged and why, and the replay's verdict when it comes.
#include <gtest/gtest.h>

#include <sstream>

#include "backends/headless/fixed_system_facts.h"
#include "portal/http/submission_endpoint.h"
#include "portal/service/replay_workers.h"
#include "protocol/client_facts.h"
#include "test_portal.h"

namespace tankrusch::portal::testing {
namespace {

// Reaches whatever score the record's text names.
class ScoreReplayer final : public GameReplayer {
  public:
    // The record's text serves as both score and fingerprint: "1230" gives a score of 1230. A test
    // thus picks the outcome of a replay by the record it attaches. The text must begin with a
    // number, as std::stoi throws otherwise.
    ReplayFindings replay(std::string_view record, long long) override {
        ReplayFindings findings;
        findings.score = std::stoi(std::string(record));
        findings.updates = 100;
        findings.fingerprint = std::string(record);
        return findings;
    }
};

TEST(PortalLog, AScoreWaitsForItsRecordAndTheReplaysVerdictIsLogged) {
    TestPortal portal(Engine::sqlite, true);
    Services& services = *portal.services;
    Account anna = portal.addAccount("anna@example.se", "GurkaTraktor47");
    FixedSystemFacts system = fastSystemFacts();
    ProgramFileFacts program = ClientFacts(system).programFileFacts();
    services.builds.add(program.checksum, program.size, "1.0");
    SubmissionEndpoint submissions(
        {services.logins, services.scores, services.limits, services.settings});

    GameSubmission honest{"anna@example.se", "GurkaTraktor47", 1230, 60'000};
    EXPECT_EQ(submissions.handle(gameBody(honest), "192.0.2.1").note,
              "score 1 waiting for its record");
    GameSubmission unknownBuild{"anna@example.se", "GurkaTraktor47", 999, 60'000};
    unknownBuild.programReadable = false;
    std::string note = submissions.handle(gameBody(unknownBuild), "192.0.2.1").note;
    // rfind with position 0 matches only at the start of the note, so the test fixes the prefix
    // and leaves the reasons after it open.
    EXPECT_EQ(note.rfind("score 2 flagged: ", 0), 0u) << note;

    // Ids 1 and 2 are the ones the two notes above name. The first record replays to the 1230 that
    // was submitted, the second to 5 where 999 was claimed, which gives one verdict of each kind.
    services.records.attach(1, anna.id, "1230");
    services.records.attach(2, anna.id, "5");
    std::ostringstream log;
    ScoreReplayer replayer;
    ReplayWorkers workers(services, replayer);
    workers.logTo(log);
    // Both records are attached before this loop, and the log is read only once runOne has
    // returned false.
    while (workers.runOne(1)) {
    }
    EXPECT_NE(log.str().find("score 1 verified by replay, listed\n"), std::string::npos)
        << log.str();
    EXPECT_NE(log.str().find("score 2 flagged by replay: " + std::string(reasonNotReproduced)),
              std::string::npos)
        << log.str();
}

}  // namespace
}  // namespace tankrusch::portal::testing
