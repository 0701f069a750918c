// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's services over one database, built once per process and shared by the HTTP
// handlers, the web pages and the operator commands. Members are public: this is the bundle
// that is handed around, each member documented in its own header.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "portal/protocol_link.h"
#include "portal/service/accounts.h"
#include "portal/service/builds.h"
#include "portal/service/competition_results.h"
#include "portal/service/competitions.h"
#include "portal/service/list_changes.h"
#include "portal/service/login_gate.h"
#include "portal/service/mail_limits.h"
#include "portal/service/mail_worker.h"
#include "portal/service/mailer.h"
#include "portal/service/network_address.h"
#include "portal/service/password_hasher.h"
#include "portal/service/password_policy.h"
#include "portal/service/prize_mails.h"
#include "portal/service/rate_limiter.h"
#include "portal/service/records.h"
#include "portal/service/registration.h"
#include "portal/service/replay_signal.h"
#include "portal/service/scores.h"
#include "portal/service/token_store.h"
#include "portal/service/verification.h"
#include "portal/service/videos.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct PortalSettings {
    FieldKey fieldKey{};                              // must equal the game's build setting
    int gameVersion = 3;                              // above 3 the game opens the version page
    std::string publicUrl = "http://127.0.0.1:8080";  // the portal as players reach it
    // Hits per hour.
    RateRule submissionsPerAccount{"submit-account", 30, 3600};
    RateRule submissionsPerAddress{"submit-address", 300, 3600};
    LoginLimits logins;                                     // wrong passwords
    RateRule mailsPerAddress{"mail-address", 20, 3600};     // mails a visitor may cause
    RateRule mailsPerRecipient{"mail-recipient", 5, 3600};  // mails one inbox may get
    RateRule mailsInAll{"mail-all", 2000, 3600};            // mails the portal sends in all
    std::optional<SmtpSettings> smtp;                       // none: every mail to the outbox
    std::string commonPasswords = defaultCommonPasswords;   // empty: only the built-in rules
    HashCost hashCost = HashCost::interactive();
    // Scores are listed only when the replay of their input record verified them.
    bool requireRecord = true;
    RateRule recordsPerAccount{"record-account", 30, 3600};
    RateRule recordsPerAddress{"record-address", 300, 3600};
    unsigned replayWorkers = 2;       // threads replaying records, off the request path
    long long replaysPerAccount = 1;  // of them, at most this many on one account's records
};

class Services {
  public:
    Services(Database& database, WallClock& clock, const PortalSettings& settings);

    Database& database;
    WallClock& clock;
    const PortalSettings& settings;

    PasswordHasher hasher;
    PasswordPolicy passwordPolicy;
    TokenStore tokens;
    AccountService accounts;
    BuildRegistry builds;
    Verifier verifier;
    ScoreService scores;
    RecordStore records;
    ReplaySignal replaySignal;  // a record arrived
    CompetitionService competitions;
    VideoStore videos;
    CompetitionResults results;
    RateLimiter limits;
    LoginGate logins;
    MailLimits mailLimits;
    Outbox outbox;
    ListChanges listChanges;
    Mailer& mailer;  // the queue: every mail goes out through the outbox
    Registration registration;

  private:
    std::unique_ptr<SmtpRelay> relay;

  public:
    // Sends at once where the sender reports what failed (the operator's commands).
    ImmediateMailer immediateMailer;
    PrizeMails prizeMails;
    // Writes requested mails and, with a relay, sends them; `serve` runs its thread.
    MailWorker mailWorker;
};

}  // namespace tankrusch::portal
