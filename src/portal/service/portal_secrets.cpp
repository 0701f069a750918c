// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/portal_secrets.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace tankrusch::portal {

// Makes a candidate key from 32 random bytes, offers it to the database as hex under the given
// name, then reads back whichever value the table holds and returns it decoded. The insert gives
// way to an existing row, so the candidate is dropped when the name is already taken. That is why
// the answer comes from the read and not from the fresh value.
std::string portalSecret(Database& database, std::string_view name) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
    std::array<unsigned char, 32> random{};
    randombytes_buf(random.data(), random.size());
    // 32 bytes give 64 hex digits, plus one place for the terminating zero.
    std::array<char, 65> hex{};
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    std::string key(name);
    std::string fresh = hex.data();
    database.write([&](soci::session& sql) {
        sql << "INSERT INTO portal_secrets (name, value) VALUES (:n, :v)"
               " ON CONFLICT (name) DO NOTHING",
            soci::use(key), soci::use(fresh);
    });
    std::string stored = database.read([&](soci::session& sql) {
        std::string value;
        sql << "SELECT value FROM portal_secrets WHERE name = :n", soci::use(key),
            soci::into(value);
        return value;
    });
    std::string bytes(stored.size() / 2, '\0');
    std::size_t length = 0;
    // The length is tested first, so a value of another size is never decoded.
    if (stored.size() != 64 ||
        sodium_hex2bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), stored.data(),
                       stored.size(), nullptr, &length, nullptr) != 0 ||
        length != 32) {
        throw std::runtime_error("the portal's key " + key + " in the database is damaged");
    }
    return bytes;
}

}  // namespace tankrusch::portal
