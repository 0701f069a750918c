// SPDX-License-Identifier: GPL-3.0-or-later
// How many mails a visitor may cause, an inbox may get and the portal may send in all, per
// hour.
//
// Only a request that passed the form's checks is counted: junk sent from an address that
// honest visitors share (a school, a mobile network's /64) does not use up their budget.
// Over the visitor's limit the form answers 429; over the recipient's the mail is quietly
// not sent and the answer is the same as for a mail sent, so the limit tells no one
// whether the address has an account, and no inbox can be flooded from many addresses. Over
// the portal's own limit mails are quietly not sent alike: a flood from many addresses to
// many inboxes cannot make the portal's mail relay a sender of junk. Half of that limit is
// kept for the mails that open an account (confirmation, reset): other mails (a challenge)
// stop at the other half, so a flood of them never keeps a new player from their link.
//
// A mail not sent for the portal's limit is counted too, so that the log says so once an
// hour and `competition show` and `outbox list` warn of it, from any process.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "portal/service/rate_limiter.h"

namespace tankrusch::portal {

enum class MailPermit { send, skip, refuse };

// Confirmation and reset mails, or any other the portal sends for a visitor.
enum class MailKind { account, other };

// The mails of the current hour not sent for the portal's limit.
struct CappedMails {
    long long account = 0;
    long long other = 0;
};

class MailLimits {
  public:
    MailLimits(RateLimiter& limits, const RateRule& perAddress, const RateRule& perRecipient,
               const RateRule& inAll);

    // Counts the mail that `client` (an address as the access log shows it) asks to have
    // sent to `recipient`.
    MailPermit permit(std::string_view client, std::string_view recipient, MailKind kind);
    // Seconds until a refused visitor may try again.
    long long retryAfter();

    CappedMails capped();
    // Where the first mail of an hour not sent for the portal's limit is told (the log).
    void onCapReached(std::function<void(const std::string& warning)> warn);

  private:
    MailPermit capReached(MailKind kind);

    RateLimiter& limits;
    const RateRule& perAddress;
    const RateRule& perRecipient;
    const RateRule& inAll;
    std::mutex warnLock;
    std::function<void(const std::string&)> warn;
};

// The warning for what capped() found; empty when every mail went.
std::string cappedMailsWarning(const CappedMails& capped);

}  // namespace tankrusch::portal
