// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/services.h"

namespace tankrusch::portal {

namespace {

std::unique_ptr<SmtpMailer> makeRelay(const PortalSettings& settings, Outbox& outbox) {
    if (!settings.smtp) return nullptr;
    return std::make_unique<SmtpMailer>(*settings.smtp, outbox);
}

}  // namespace

Services::Services(Database& database, WallClock& clock, const PortalSettings& settings)
    : database(database),
      clock(clock),
      settings(settings),
      hasher(settings.hashCost),
      tokens(database, clock),
      accounts(database, hasher, clock),
      builds(database, clock),
      verifier(builds, settings.requireRecord),
      scores(database, verifier, clock),
      records(database, clock),
      competitions(database, clock),
      results(database, competitions, accounts, clock),
      limits(database, clock),
      outbox(database, clock),
      smtp(makeRelay(settings, outbox)),
      mailer(smtp ? static_cast<Mailer&>(*smtp) : static_cast<Mailer&>(outbox)),
      registration(accounts, tokens, scores, mailer, settings.publicUrl),
      prizeMails(database, mailer, clock) {}

}  // namespace tankrusch::portal
