// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/token_store.h"

#include <sodium.h>

#include <array>

namespace tankrusch::portal {

namespace {

// Issues random tokens and finds them again by the hash of their text together with the name of
// their purpose. A token is usable while its row has no used_at and its expiry lies ahead; consume
// and revokeAll end it by setting used_at, and holder only looks. The names given here are stored
// in the rows, so changing one would leave tokens already issued unfindable.
std::string purposeName(TokenPurpose purpose) {
    switch (purpose) {
        case TokenPurpose::confirmEmail:
            return "confirm";
        case TokenPurpose::resetPassword:
            return "reset";
        case TokenPurpose::operatorSession:
            return "operator";
    }
    return "reset";
}

// Hashes the token's text, not the bytes it encodes, so it must come back character for character.
// No key is needed: 32 random bytes are too many to guess from the hash.
std::string tokenHash(std::string_view token) {
    std::array<unsigned char, 32> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
}

}  // namespace

TokenStore::TokenStore(Database& database, WallClock& clock) : database(database), clock(clock) {
    // Must come before the random bytes and hashes below. sodium_init gives 1 when the library is
    // already initialised, so only a negative result is a failure and a second store can be made.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

std::string TokenStore::issue(long long accountId, TokenPurpose purpose,
                              long long lifetimeSeconds) {
    std::array<unsigned char, 32> random{};
    randombytes_buf(random.data(), random.size());
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The length macro counts the terminating zero: 43 characters for 32 bytes, and 44 in the
    // array.
    std::array<char, sodium_base64_ENCODED_LEN(32, variant)> text{};
    sodium_bin2base64(text.data(), text.size(), random.data(), random.size(), variant);
    std::string token = text.data();

    std::string hash = tokenHash(token);
    std::string kind = purposeName(purpose);
    // Issued at 1000 for 3600 seconds, a token expires at 4600: it works at 4599 and no longer at
    // 4600, as the queries ask for expires_at > now.
    long long expires = clock.now() + lifetimeSeconds;
    database.write([&](soci::session& sql) {
        sql << "INSERT INTO tokens (token_hash, account_id, purpose, expires_at)"
               " VALUES (:h, :a, :p, :e)",
            soci::use(hash), soci::use(accountId), soci::use(kind), soci::use(expires);
    });
    return token;
}

std::optional<long long> TokenStore::consume(std::string_view token, TokenPurpose purpose) {
    std::string hash = tokenHash(token);
    std::string kind = purposeName(purpose);
    long long now = clock.now();
    return database.write([&](soci::session& sql) -> std::optional<long long> {
        long long accountId = 0;
        sql << "UPDATE tokens SET used_at = :now"
               " WHERE token_hash = :h AND purpose = :p AND used_at IS NULL AND expires_at > :now2"
               " RETURNING account_id",
            soci::use(now), soci::use(hash), soci::use(kind), soci::use(now), soci::into(accountId);
        // No row came back from the update. Unknown, used, expired and wrong purpose all look the
        // same to the caller.
        if (!sql.got_data()) return std::nullopt;
        return accountId;
    });
}

// Reserves nothing: a token found here can be used up or expire before consume is called, so the
// result of consume is the one that counts.
std::optional<long long> TokenStore::holder(std::string_view token, TokenPurpose purpose) {
    std::string hash = tokenHash(token);
    std::string kind = purposeName(purpose);
    long long now = clock.now();
    return database.read([&](soci::session& sql) -> std::optional<long long> {
        long long accountId = 0;
        sql << "SELECT account_id FROM tokens"
               " WHERE token_hash = :h AND purpose = :p AND used_at IS NULL AND expires_at > :now",
            soci::use(hash), soci::use(kind), soci::use(now), soci::into(accountId);
        if (!sql.got_data()) return std::nullopt;
        return accountId;
    });
}

void TokenStore::revokeAll(long long accountId, TokenPurpose purpose) {
    std::string kind = purposeName(purpose);
    long long now = clock.now();
    database.write([&](soci::session& sql) {
        // Rows already used keep their first used_at, and tokens for other purposes stay usable.
        sql << "UPDATE tokens SET used_at = :now"
               " WHERE account_id = :a AND purpose = :p AND used_at IS NULL",
            soci::use(now), soci::use(accountId), soci::use(kind);
    });
}

}  // namespace tankrusch::portal
