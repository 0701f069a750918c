// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/services.h"

#include "portal/service/site_texts.h"

namespace tankrusch::portal {

namespace {

// Builds the portal's services and connects them, handing each the database, the clock or the
// other services it works with. The mail relay exists only when SMTP settings are given; without
// them the pointer is null, and both the immediate mailer and the mail worker are constructed with
// that null.
std::unique_ptr<SmtpRelay> makeRelay(const PortalSettings& settings) {
    if (!settings.smtp) return nullptr;
    return std::make_unique<SmtpRelay>(*settings.smtp);
}

PasswordPolicy makePolicy(const PortalSettings& settings) {
    if (settings.commonPasswords.empty()) return PasswordPolicy();
    return PasswordPolicy(settings.commonPasswords);
}

}  // namespace

// Members are built in the order the class declares them, not in the order of this list, so a
// service has to be declared after those it uses. The mail worker's callback keeps `this`, so the
// object must stay where it was built.
Services::Services(Database& database, WallClock& clock, const PortalSettings& settings)
    : database(database),
      clock(clock),
      settings(settings),
      hasher(settings.hashCost),
      passwordPolicy(makePolicy(settings)),
      tokens(database, clock),
      accounts(database, hasher, clock, passwordPolicy),
      builds(database, clock),
      verifier(builds, settings.requireRecord),
      scores(database, verifier, clock),
      records(database, clock),
      competitions(database, clock),
      videos(database, competitions, clock),
      results(database, competitions, accounts, clock),
      limits(database, clock),
      logins(accounts, limits, database, clock, settings.logins),
      mailLimits(limits, settings.mailsPerAddress, settings.mailsPerRecipient, settings.mailsInAll),
      outbox(database, clock),
      listChanges(database),
      mailer(outbox),
      registration(accounts, hasher, tokens, scores, outbox, mailLimits, settings.publicUrl),
      relay(makeRelay(settings)),
      immediateMailer(relay.get(), outbox),
      prizeMails(database, immediateMailer, clock),
      mailWorker(
          outbox,
          [this](MailRequest request, const std::string& address) {
              return registration.writeMail(request, address);
          },
          relay.get(), clock) {
    // The sender name is given as a function that reads the site text from the database, not as a
    // fixed string.
    if (relay) {
        relay->nameSenderBy([&database] { return readSiteText(database, SiteText::senderName); });
    }
}

}  // namespace tankrusch::portal
