// SPDX-License-Identifier: GPL-3.0-or-later
// Single-use, expiring tokens for the links in confirmation and reset mails, and the
// operators' logins on the web pages.
//
// A token is 32 random bytes written in URL-safe base64 (43 characters); the database keeps
// only its BLAKE2b hash, and consuming it marks it used in the same statement that finds it,
// so two clicks on one link can never both succeed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

enum class TokenPurpose { confirmEmail, resetPassword, operatorSession };

class TokenStore {
  public:
    TokenStore(Database& database, WallClock& clock);

    // A fresh token for the account, valid for `lifetimeSeconds`.
    std::string issue(long long accountId, TokenPurpose purpose, long long lifetimeSeconds);
    // The account the token was issued to, once: nothing when it is unknown, used, expired
    // or was issued for another purpose.
    std::optional<long long> consume(std::string_view token, TokenPurpose purpose);
    // The account a usable token was issued to, leaving the token as it is.
    std::optional<long long> holder(std::string_view token, TokenPurpose purpose);
    // Uses up every token of the account for the purpose.
    void revokeAll(long long accountId, TokenPurpose purpose);

  private:
    Database& database;
    WallClock& clock;
};

}  // namespace tankrusch::portal
