// SPDX-License-Identifier: GPL-3.0-or-later
// Scores: every accepted submission is stored with all its facts, listed when it passes
// verification and flagged with its reasons otherwise. The operator approves or rejects the
// flagged ones. The same submission sent again (same account, score and play time) finds
// the entry it made the first time and makes no second one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/service/accounts.h"
#include "portal/service/score_facts.h"
#include "portal/service/submission_digest.h"
#include "portal/service/verification.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

enum class ScoreState { listed, flagged, rejected };
const char* scoreStateName(ScoreState state);

struct ScoreEntry {
    long long id = 0;
    long long accountId = 0;
    std::string email;
    std::string displayName;
    ScoreFacts facts;
    ScoreState state = ScoreState::flagged;
    std::string flagReasons;
    long long submittedAt = 0;
    ReplayStatus replay;  // of the score's input record
};

struct RecordedScore {
    long long id = 0;
    ScoreState state = ScoreState::flagged;
    bool repeated = false;  // the submission was stored before; nothing new was written
};

class ScoreService {
  public:
    ScoreService(Database& database, Verifier& verifier, WallClock& clock);

    // `body` is the submission's form as it came; its digest binds the score's records
    // (without one, none can be attached).
    RecordedScore record(const Account& account, const ScoreFacts& facts,
                         std::string_view body = {});

    // Newest first; only the flagged ones when asked.
    std::vector<ScoreEntry> list(bool flaggedOnly);
    // One account's scores, newest first: what its owner is shown of them.
    std::vector<ScoreEntry> listOfAccount(long long accountId);
    std::optional<ScoreEntry> find(long long id);
    // The account's stored submission of that score and play time.
    std::optional<ScoreEntry> find(long long accountId, std::int32_t score, std::int32_t playTime);
    // The score that submission body, byte for byte, was accepted as.
    std::optional<ScoreEntry> findSubmission(std::string_view body);
    // False when there is no such score.
    bool approve(long long id);
    bool reject(long long id);
    // Verifies the flagged scores of an account again (after its e-mail was confirmed), or
    // those that came from a build (after the build was registered): a score that passes now
    // is listed, the others keep the reasons that still hold. Returns how many were listed.
    // Scores the operator rejected stay rejected.
    int reverifyAccount(long long accountId);
    int reverifyBuild(std::uint32_t checksum, std::uint32_t size);
    // Verifies one score again after its record arrived or was replayed; a rejected score
    // stays rejected. True when it is listed now.
    bool refresh(long long id);

  private:
    bool setState(long long id, ScoreState state);
    int reverify(const std::string& condition, long long first, long long second,
                 bool listedToo = false);

    Database& database;
    Verifier& verifier;
    WallClock& clock;
    SubmissionDigest digests;
};

}  // namespace tankrusch::portal
