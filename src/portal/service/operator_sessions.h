// SPDX-License-Identifier: GPL-3.0-or-later
// An operator's login on the operators' pages: a token kept by the browser in a cookie and
// by the database only as its hash (TokenStore), for a working day. The account is looked at
// on every request, so an operator whose role is taken away, or whose account is disabled or
// deleted, is out at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "portal/service/accounts.h"
#include "portal/service/token_store.h"

namespace tankrusch::portal {

inline constexpr long long operatorSessionLifetime = 12 * 3600;

class OperatorSessions {
  public:
    OperatorSessions(TokenStore& tokens, AccountService& accounts);

    // A new session's token for the account (the caller has checked it is an operator's).
    std::string start(long long accountId);
    // The operator the token is a session of; nothing when it is unknown, expired or ended,
    // or the account is no longer an enabled operator's.
    std::optional<Account> operatorOf(std::string_view token);
    void end(std::string_view token);

  private:
    TokenStore& tokens;
    AccountService& accounts;
};

}  // namespace tankrusch::portal
