// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/login_gate.h"

#include "portal/service/network_address.h"
#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// Pauses running at once, at most: a flood beyond it is held back and never let through.
constexpr std::size_t pausesKept = 100000;

}  // namespace

LoginGate::LoginGate(AccountService& accounts, RateLimiter& limits, Database& database,
                     WallClock& clock, const LoginLimits& rules)
    : accounts(accounts), limits(limits), database(database), clock(clock), rules(rules) {}

GatedLogin LoginGate::login(std::string_view email, std::string_view password,
                            std::string_view address) {
    std::string from = limitSubject(address);
    // Folding the case makes every spelling of an email share one set of counters and one pause.
    std::string account = foldCase(email);
    std::string pair = account + " " + from;
    auto refuse = [&](const RateRule& rule) {
        return GatedLogin{{}, true, limits.secondsLeft(rule)};
    };
    // The limits are only looked at here; failures are counted after the password check, so
    // refused and held logins add nothing. With a limit of 300, the 300th failure is still
    // answered normally and the next login is refused.
    if (limits.hits(rules.perAddress, from) >= rules.perAddress.limit) {
        return refuse(rules.perAddress);
    }
    if (limits.hits(rules.perAccountAddress, pair) >= rules.perAccountAddress.limit) {
        return refuse(rules.perAccountAddress);
    }
    long long guesses = limits.hits(rules.perAccount, account);
    // With a limit of 30, up to 29 wrong guesses change nothing, 30 to 59 bring the pause and 60
    // the refusal, both only for addresses that are not the account's own. The database is asked
    // only once the limit is reached.
    if (guesses >= rules.perAccount.limit && !ownAddress(account, from)) {
        if (guesses >= 2 * rules.perAccount.limit) return refuse(rules.perAccount);
        // Throws until the pause is served, so going on to the password check means it was.
        holdBack(pair);
    }

    Login login = accounts.login(email, password);
    switch (login.result) {
        case LoginResult::ok:
            rememberAddress(account, from);
            break;
        case LoginResult::wrongPassword:
            limits.count(rules.perAccount, account);
            limits.count(rules.perAccountAddress, pair);
            limits.count(rules.perAddress, from);
            break;
        // No account was found, so only the address is charged.
        case LoginResult::unknownAccount:
            limits.count(rules.perAddress, from);
            break;
    }
    return {login, false, 0};
}

void LoginGate::holdBack(const std::string& pair) {
    auto now = clock.steadyNow();
    std::lock_guard<std::mutex> guard(pausesLock);
    auto found = pausedUntil.find(pair);
    // For a pause begun at 0 ms and ending at 1000: a return at 400 is held for 600 more, one from
    // 1000 to 1999 passes, and one at 2000 or later starts a new pause.
    if (found != pausedUntil.end() && now >= found->second + slowdown) {
        pausedUntil.erase(found);  // its request went away
        found = pausedUntil.end();
    }
    if (found != pausedUntil.end() && now >= found->second) {
        // Removed when used, so one pause lets one login through and the pair's next guess waits
        // again.
        pausedUntil.erase(found);
        return;
    }
    if (found == pausedUntil.end()) {
        // Bounded: a flood from ever new addresses leaves only pauses that end soon.
        if (pausedUntil.size() >= pausesKept) {
            std::erase_if(pausedUntil,
                          [&](const auto& entry) { return now >= entry.second + slowdown; });
        }
        // Nothing is stored for this pair, so its next try is held again until there is room.
        if (pausedUntil.size() >= pausesKept) throw HeldBack{slowdown};
        found = pausedUntil.emplace(pair, now + slowdown).first;
    }
    // Rounded up: rounded down, the request could come back just before the end and be held once
    // more.
    throw HeldBack{std::chrono::ceil<std::chrono::milliseconds>(found->second - now)};
}

bool LoginGate::ownAddress(const std::string& account, const std::string& address) {
    // 60 days are 5184000 seconds; a login exactly that old still counts.
    long long since = clock.now() - ownAddressDays * 24 * 3600;
    return database.read([&](soci::session& sql) {
        long long found = 0;
        sql << "SELECT COUNT(*) FROM login_addresses"
               " WHERE account_key = :k AND address = :a AND last_at >= :t",
            soci::use(account), soci::use(address), soci::use(since), soci::into(found);
        return found > 0;
    });
}

void LoginGate::rememberAddress(const std::string& account, const std::string& address) {
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        // One row for each account and address; a repeated login moves last_at on, so the 60 days
        // run from the latest one.
        sql << "INSERT INTO login_addresses (account_key, address, last_at) VALUES (:k, :a, :t)"
               " ON CONFLICT (account_key, address) DO UPDATE SET last_at = :t2",
            soci::use(account), soci::use(address), soci::use(now), soci::use(now);
    });
}

}  // namespace tankrusch::portal
