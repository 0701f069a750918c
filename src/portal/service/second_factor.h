// SPDX-License-Identifier: GPL-3.0-or-later
// An operator's second factor: a time-based one-time code (RFC 6238: HMAC-SHA-1, 30-second
// steps, six digits), as authenticator apps make it from a secret they were given once. An
// operator with a secret set logs in to the operators' pages only with the current code
// (the one before or after counts too, for a clock a little off), and each code opens once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

// The code of a base32 secret at a time; nothing when the secret is no base32.
std::optional<std::string> totpCode(std::string_view secret, long long unixSeconds);

class SecondFactor {
  public:
    SecondFactor(Database& database, WallClock& clock);

    // A new secret for the account, in base32 as apps take it; replaces any earlier one.
    std::string issue(long long accountId);
    void remove(long long accountId);
    bool required(long long accountId);
    // The code is the account's current one and was not used before.
    bool accepts(long long accountId, std::string_view code);

  private:
    Database& database;
    WallClock& clock;
};

// The address an authenticator app reads (as a QR code, or typed) to add the account.
std::string otpauthUri(const std::string& issuer, const std::string& account,
                       const std::string& secret);

}  // namespace tankrusch::portal
