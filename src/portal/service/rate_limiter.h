// SPDX-License-Identifier: GPL-3.0-or-later
// Abuse limits: how often one account or one address may do something in a window of time.
//
// The counters live in the database, so every portal process behind a load balancer counts
// the same hits. A window is a fixed slot of `windowSeconds`; the hit that would exceed the
// limit is refused (and still counted, so hammering does not reopen the window early).
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct RateRule {
    std::string name;  // what is counted, e.g. "submit-account"
    long long limit = 0;
    long long windowSeconds = 3600;
};

class RateLimiter {
  public:
    RateLimiter(Database& database, WallClock& clock);

    // Counts one hit of `subject` (an address, an account) under the rule; false when the
    // limit of the current window is exceeded.
    bool allow(const RateRule& rule, std::string_view subject);
    // Counts one hit without asking; the hits of the current window so far.
    long long count(const RateRule& rule, std::string_view subject);
    // The hits of the current window, not counting this look.
    long long hits(const RateRule& rule, std::string_view subject);
    // Seconds until the rule's current window ends: the answer's Retry-After.
    long long secondsLeft(const RateRule& rule);

  private:
    long long windowStart(const RateRule& rule, long long now) const;
    void forgetOldWindows(long long now);

    Database& database;
    WallClock& clock;
    std::atomic<unsigned> calls{0};
};

}  // namespace tankrusch::portal
