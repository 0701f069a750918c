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
// many inboxes cannot make the portal's mail relay a sender of junk.
#pragma once

#include <string_view>

#include "portal/service/rate_limiter.h"

namespace tankrusch::portal {

enum class MailPermit { send, skip, refuse };

class MailLimits {
  public:
    MailLimits(RateLimiter& limits, const RateRule& perAddress, const RateRule& perRecipient,
               const RateRule& inAll);

    // Counts the mail that `client` (an address as the access log shows it) asks to have
    // sent to `recipient`.
    MailPermit permit(std::string_view client, std::string_view recipient);
    // Seconds until a refused visitor may try again.
    long long retryAfter();

  private:
    RateLimiter& limits;
    const RateRule& perAddress;
    const RateRule& perRecipient;
    const RateRule& inAll;
};

}  // namespace tankrusch::portal
