// SPDX-License-Identifier: GPL-3.0-or-later
// Mail: confirmation, reset, challenge and notice mails, sent off the request path.
//
// The outbox table is the queue. A page only adds a row: a mail written already, or a
// request ("confirm", "reset") for a mail to an address that the mail worker writes later,
// looking the account up then. So a page does the same work, and takes the same time,
// whether or not the address has an account. Without a relay every mail stays in the outbox
// for the operator to read (`tankrusch-portal outbox list`); with one the worker sends it and
// tries again later when the relay fails, keeping the reason.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"
#include "portal/store/queue_claim.h"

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

// A mail that the worker writes when its turn comes.
enum class MailRequest { confirm, reset };

// How long a worker's claim on an entry holds: longer than a relay may take (its timeout is
// 30 s).
inline constexpr long long mailClaimSeconds = 120;

struct OutboxEntry {
    long long id = 0;
    Mail mail;
    long long createdAt = 0;
    std::string failure;  // why the last attempt failed; empty before any
    long long attempts = 0;
    long long nextAttemptAt = 0;
    std::optional<MailRequest> request;  // set while the mail is not written yet
};

class Outbox final : public Mailer {
  public:
    Outbox(Database& database, WallClock& clock);

    // Queues the mail, to be sent later: true.
    bool send(const Mail& mail) override;
    void request(MailRequest request, std::string_view address);
    // Called after each mail or request is queued (the worker's wake-up), on the thread that
    // queued it. Set once, before the portal serves.
    void onQueued(std::function<void()> queued) { this->queued = std::move(queued); }
    // The mails not sent, the newest first.
    std::vector<OutboxEntry> list();

    // For the worker. Entries not sent whose next attempt is due, the oldest `most` first;
    // only the requests when `requestsOnly` (without a relay nothing else is work).
    std::vector<OutboxEntry> due(std::size_t most, bool requestsOnly);
    // Claims the entry for mailClaimSeconds, so that no other worker (of this process or
    // another) handles it meanwhile; false when another holds it. Written, sent, failed
    // and dropped each end the claim; an entry whose worker stopped is due again once its
    // claim expires.
    bool claim(const OutboxEntry& entry);
    void written(long long id, const Mail& mail);
    void drop(long long id);
    void sent(long long id);
    void failed(long long id, const std::string& reason, long long nextAttemptAt);
    // Keeps a mail that was not sent, with the reason, for the operator only: no worker
    // tries it again.
    void keepUnsent(const Mail& mail, const std::string& reason);

  private:
    void tellQueued() const;

    Database& database;
    WallClock& clock;
    std::function<void()> queued;
    QueueClaim mailClaim;
};

struct SmtpSettings {
    std::string url;  // smtp://host:port (STARTTLS unless tls is "none") or smtps://host:port
    std::string user;
    std::string password;
    std::string from;              // the sender address
    std::string tls = "starttls";  // "starttls" or "none" for smtp://
};

// Where the worker hands a mail over.
class Relay {
  public:
    virtual ~Relay() = default;
    // Nothing when the relay took the mail, else why not.
    virtual std::optional<std::string> deliver(const Mail& mail) = 0;
};

class SmtpRelay final : public Relay {
  public:
    explicit SmtpRelay(SmtpSettings settings);
    std::optional<std::string> deliver(const Mail& mail) override;
    // The name shown beside the sender's address, asked for with every mail (the club sets
    // it on its pages); none by default.
    void nameSenderBy(std::function<std::string()> name) { senderName = std::move(name); }

  private:
    SmtpSettings settings;
    std::function<std::string()> senderName;
};

// Sends through the relay at once, for a sender that reports what failed and tries again
// itself (the operator's commands); a refused mail is kept in the outbox with the reason.
// Without a relay the mail is queued in the outbox.
class ImmediateMailer final : public Mailer {
  public:
    ImmediateMailer(Relay* relay, Outbox& outbox) : relay(relay), outbox(outbox) {}
    bool send(const Mail& mail) override;

  private:
    Relay* relay;
    Outbox& outbox;
};

// The message as it goes over SMTP: headers (a Date, a Message-ID of its own, the sender's
// name and the subject encoded for any characters) and the body, lines ending in CR LF.
std::string formatMessage(const Mail& mail, const std::string& from, long long date,
                          const std::string& senderName = {});

}  // namespace tankrusch::portal
