// SPDX-License-Identifier: GPL-3.0-or-later
// Mail: confirmation, reset and challenge mails. Without a relay every mail is kept in the
// outbox table for the operator to read (`tankrusch-portal outbox list`); with one it goes
// out through SMTP, and a mail the relay refused stays in the outbox with the reason.
#pragma once

#include <string>
#include <vector>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

// Texts UTF-8; recipient an address that passed checkEmail.
struct Mail {
    std::string recipient;
    std::string subject;
    std::string body;
};

class Mailer {
  public:
    virtual ~Mailer() = default;
    // False when the mail could not be sent (it is then in the outbox with the reason).
    virtual bool send(const Mail& mail) = 0;
};

struct OutboxEntry {
    long long id = 0;
    Mail mail;
    long long createdAt = 0;
    std::string failure;  // empty for a mail kept because there is no relay
};

class Outbox final : public Mailer {
  public:
    Outbox(Database& database, WallClock& clock);

    bool send(const Mail& mail) override;
    void keep(const Mail& mail, const std::string& failure);
    // The newest first.
    std::vector<OutboxEntry> list();

  private:
    Database& database;
    WallClock& clock;
};

struct SmtpSettings {
    std::string url;  // smtp://host:port (STARTTLS unless tls is "none") or smtps://host:port
    std::string user;
    std::string password;
    std::string from;              // the sender address
    std::string tls = "starttls";  // "starttls" or "none" for smtp://
};

class SmtpMailer final : public Mailer {
  public:
    SmtpMailer(SmtpSettings settings, Outbox& failures);
    bool send(const Mail& mail) override;

  private:
    SmtpSettings settings;
    Outbox& failures;
};

// The message as it goes over SMTP: headers (the subject encoded for any characters) and
// the body, lines ending in CR LF.
std::string formatMessage(const Mail& mail, const std::string& from, long long date);

}  // namespace tankrusch::portal
