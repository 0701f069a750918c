// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/rate_limiter.h"

namespace tankrusch::portal {

namespace {

// The longest window any rule uses; counters older than that are of no use to anyone.
constexpr long long keepSeconds = 2 * 24 * 3600;

}  // namespace

RateLimiter::RateLimiter(Database& database, WallClock& clock) : database(database), clock(clock) {}

bool RateLimiter::allow(const RateRule& rule, std::string_view subject) {
    long long now = clock.now();
    long long window = rule.windowSeconds > 0 ? rule.windowSeconds : 1;
    long long windowStart = now - now % window;
    std::string bucket = rule.name + ":" + std::string(subject);
    long long hits = database.write([&](soci::session& sql) {
        long long counted = 0;
        // One statement counts and reads, so two processes never both see the last free hit.
        sql << "INSERT INTO rate_limits (bucket, window_start, hits) VALUES (:b, :w, 1)"
               " ON CONFLICT (bucket, window_start) DO UPDATE SET hits = rate_limits.hits + 1"
               " RETURNING hits",
            soci::use(bucket), soci::use(windowStart), soci::into(counted);
        return counted;
    });
    if (++calls % 1024 == 0) forgetOldWindows(now);
    return hits <= rule.limit;
}

void RateLimiter::forgetOldWindows(long long now) {
    long long before = now - keepSeconds;
    database.write([&](soci::session& sql) {
        sql << "DELETE FROM rate_limits WHERE window_start < :t", soci::use(before);
    });
}

}  // namespace tankrusch::portal
