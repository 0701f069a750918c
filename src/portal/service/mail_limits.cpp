// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/mail_limits.h"

#include "portal/service/network_address.h"
#include "portal/service/text.h"

namespace tankrusch::portal {

// Asks the visitor's, the recipient's and the portal's limits in turn; the first to object
// decides. The rules are held by reference and must outlive this object.
MailLimits::MailLimits(RateLimiter& limits, const RateRule& perAddress,
                       const RateRule& perRecipient, const RateRule& inAll)
    : limits(limits), perAddress(perAddress), perRecipient(perRecipient), inAll(inAll) {}

MailPermit MailLimits::permit(std::string_view client, std::string_view recipient) {
    if (!limits.allow(perAddress, limitSubject(client))) return MailPermit::refuse;
    if (!limits.allow(perRecipient, foldCase(recipient))) return MailPermit::skip;
    // One fixed subject makes all mails share a single counter.
    if (!limits.allow(inAll, "portal")) return MailPermit::skip;
    return MailPermit::send;
}

long long MailLimits::retryAfter() {
    // Only the visitor's rule leads to a refusal.
    return limits.secondsLeft(perAddress);
}

}  // namespace tankrusch::portal
