// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/mail_limits.h"

#include "portal/service/network_address.h"
#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// The mails not sent for the portal's limit, by kind, in the same hourly windows.
const RateRule cappedRule{"mail-capped", 0, 3600};

// capReached() and capped() both take their key from here, so the number read back belongs to the
// kind that was counted.
const char* subjectOf(MailKind kind) {
    return kind == MailKind::account ? "account" : "other";
}

}  // namespace

// The limiter and the three rules are held by reference, so they must outlive this object; a
// temporary rule would not do.
MailLimits::MailLimits(RateLimiter& limits, const RateRule& perAddress,
                       const RateRule& perRecipient, const RateRule& inAll)
    : limits(limits), perAddress(perAddress), perRecipient(perRecipient), inAll(inAll) {}

// Checks the visitor, then the inbox, then the portal. The first limit that is reached ends the
// call, so such a mail never touches the budgets after it.
MailPermit MailLimits::permit(std::string_view client, std::string_view recipient, MailKind kind) {
    if (!limits.allow(perAddress, limitSubject(client))) return MailPermit::refuse;
    if (!limits.allow(perRecipient, foldCase(recipient))) return MailPermit::skip;
    if (kind == MailKind::other) {
        // Counted only while under its half, so that refused ones use none of the rest.
        RateRule others{inAll.name + "-other", inAll.limit - inAll.limit / 2, inAll.windowSeconds};
        // With a limit of 101 the share is 101 - 50 = 51, so other mails stop at 51 hits. Rounding
        // up leaves a limit of 1 a share of 1, not 0.
        if (limits.hits(others, "portal") >= others.limit) return capReached(kind);
        limits.count(others, "portal");
    }
    if (!limits.allow(inAll, "portal")) return capReached(kind);
    return MailPermit::send;
}

// Answers skip, just as permit() does for a full inbox. The count is per kind, so one window can
// bring a warning for each of the two.
MailPermit MailLimits::capReached(MailKind kind) {
    bool first = limits.count(cappedRule, subjectOf(kind)) == 1;
    // The callback runs with warnLock held, so it must not call onCapReached() or come back here
    // through permit(): the mutex is not recursive.
    std::lock_guard<std::mutex> hold(warnLock);
    if (first && warn) warn(cappedMailsWarning(capped()));
    return MailPermit::skip;
}

// Asks about perAddress alone, as no other limit makes permit() answer refuse.
long long MailLimits::retryAfter() {
    return limits.secondsLeft(perAddress);
}

CappedMails MailLimits::capped() {
    return {limits.hits(cappedRule, subjectOf(MailKind::account)),
            limits.hits(cappedRule, subjectOf(MailKind::other))};
}

void MailLimits::onCapReached(std::function<void(const std::string& warning)> given) {
    std::lock_guard<std::mutex> hold(warnLock);
    warn = std::move(given);
}

std::string cappedMailsWarning(const CappedMails& capped) {
    if (capped.account == 0 && capped.other == 0) return {};
    return "warning: the portal's limit of mails an hour (--mails-per-hour) is reached: " +
           std::to_string(capped.account) + " confirmation or reset mails and " +
           std::to_string(capped.other) +
           " other mails were not sent this hour (half the limit is kept for confirmation and "
           "reset mails)";
}

}  // namespace tankrusch::portal
