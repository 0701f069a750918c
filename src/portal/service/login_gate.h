// SPDX-License-Identifier: GPL-3.0-or-later
// The way in for every login, the game's submissions and the web's challenge form alike:
// the abuse limits, then the password.
//
// Wrong passwords are counted three ways, each per hour:
// - per address (every failed login from it, whichever account): over the limit, 429;
// - per account and address: over the limit, 429 for that pair only;
// - per account from everywhere: over the limit, logins from addresses the account has not
//   logged in from before are slowed by a pause before the password is checked (HeldBack:
//   the server waits it out on a timer and asks again; each account and address pair has one
//   pause running at a time), and at
//   twice the limit they get 429. The owner's own addresses (a correct login within the
//   last 60 days) go on as before, so a flood of guesses from elsewhere shuts nobody out.
// The refusals come before the password is hashed, so a refused guess costs the portal
// nothing and tells nothing. An address is counted by limitSubject (IPv6 by its /64).
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string_view>

#include "portal/service/accounts.h"
#include "portal/service/held_back.h"
#include "portal/service/rate_limiter.h"

namespace tankrusch::portal {

struct LoginLimits {
    RateRule perAddress{"login-address", 300, 3600};
    RateRule perAccountAddress{"login-account-address", 10, 3600};
    RateRule perAccount{"login-account", 30, 3600};
};

struct GatedLogin {
    Login login;               // valid unless refused
    bool refused = false;      // over a limit: answer 429
    long long retryAfter = 0;  // seconds, when refused
};

class LoginGate {
  public:
    static constexpr std::chrono::milliseconds slowdown{1000};
    static constexpr long long ownAddressDays = 60;

    LoginGate(AccountService& accounts, RateLimiter& limits, Database& database, WallClock& clock,
              const LoginLimits& rules);

    // `address` is the client's, as the access log shows it. Throws HeldBack for a login to
    // be slowed whose pause has not been served yet.
    GatedLogin login(std::string_view email, std::string_view password, std::string_view address);

  private:
    // Returns once the pair's pause is over; throws HeldBack with what is left of it.
    void holdBack(const std::string& pair);
    bool ownAddress(const std::string& account, const std::string& address);
    void rememberAddress(const std::string& account, const std::string& address);

    AccountService& accounts;
    RateLimiter& limits;
    Database& database;
    WallClock& clock;
    const LoginLimits& rules;
    std::mutex pausesLock;
    // Per account and address pair: when its pause ends. A request that does not come back
    // within a pause's length after its end has gone; its pair starts a new one.
    std::map<std::string, std::chrono::steady_clock::time_point> pausedUntil;
};

}  // namespace tankrusch::portal
