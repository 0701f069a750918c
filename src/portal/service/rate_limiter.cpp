// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/rate_limiter.h"

namespace tankrusch::portal {

namespace {

// The longest window any rule uses; counters older than that are of no use to anyone.
constexpr long long keepSeconds = 2 * 24 * 3600;

}  // namespace

// Counts hits per rule and subject in database rows keyed by bucket and window start. Writing and
// reading both take the start from windowStart, so they meet on the same row, and a new window
// simply begins a new row. allow is count plus a comparison, hits only reads, and count now and
// then clears out old rows.
RateLimiter::RateLimiter(Database& database, WallClock& clock) : database(database), clock(clock) {}

// Rounds down to a multiple of the window: 7300 with a window of 3600 gives 7200. A window of zero
// or less is taken as one second, which keeps the remainder from dividing by zero.
long long RateLimiter::windowStart(const RateRule& rule, long long now) const {
    long long window = rule.windowSeconds > 0 ? rule.windowSeconds : 1;
    return now - now % window;
}

// The hit just counted is included: with a limit of 5 the fifth passes and the sixth is refused.
bool RateLimiter::allow(const RateRule& rule, std::string_view subject) {
    return count(rule, subject) <= rule.limit;
}

long long RateLimiter::count(const RateRule& rule, std::string_view subject) {
    long long now = clock.now();
    long long start = windowStart(rule, now);
    std::string bucket = rule.name + ":" + std::string(subject);
    long long hits = database.write([&](soci::session& sql) {
        long long counted = 0;
        // One statement counts and reads, so two processes never both see the last free hit.
        sql << "INSERT INTO rate_limits (bucket, window_start, hits) VALUES (:b, :w, 1)"
               " ON CONFLICT (bucket, window_start) DO UPDATE SET hits = rate_limits.hits + 1"
               " RETURNING hits",
            soci::use(bucket), soci::use(start), soci::into(counted);
        return counted;
    });
    // Cleaning on each 1024th call of this object spares the other calls the delete.
    if (++calls % 1024 == 0) forgetOldWindows(now);
    return hits;
}

long long RateLimiter::hits(const RateRule& rule, std::string_view subject) {
    long long start = windowStart(rule, clock.now());
    std::string bucket = rule.name + ":" + std::string(subject);
    return database.read([&](soci::session& sql) {
        long long hits = 0;
        sql << "SELECT hits FROM rate_limits WHERE bucket = :b AND window_start = :w",
            soci::use(bucket), soci::use(start), soci::into(hits);
        return sql.got_data() ? hits : 0;
    });
}

// At 7300 with a window of 3600 this is 7200 + 3600 - 7300 = 3500.
long long RateLimiter::secondsLeft(const RateRule& rule) {
    long long now = clock.now();
    long long window = rule.windowSeconds > 0 ? rule.windowSeconds : 1;
    return windowStart(rule, now) + window - now;
}

void RateLimiter::forgetOldWindows(long long now) {
    long long before = now - keepSeconds;
    database.write([&](soci::session& sql) {
        sql << "DELETE FROM rate_limits WHERE window_start < :t", soci::use(before);
    });
}

}  // namespace tankrusch::portal
