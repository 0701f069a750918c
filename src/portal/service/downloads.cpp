// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/downloads.h"

#include <sodium.h>

#include <array>

#include "portal/service/base64.h"

namespace tankrusch::portal {

namespace {

std::string sha256Hex(const std::string& bytes) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    // Two hex digits for each digest byte plus the closing zero that sodium_bin2hex writes: 32
    // bytes give 64 characters and an array of 65.
    std::array<char, 2 * crypto_hash_sha256_BYTES + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return hex.data();
}

}  // namespace

bool downloadNameValid(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name) {
        // The ranges are spelled out, so the answer does not depend on the locale, and a slash, a
        // space or any byte outside ASCII fails the name.
        bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '_' || c == '+' || c == '-';
        if (!fine) return false;
    }
    return true;
}

DownloadStore::DownloadStore(Database& database, WallClock& clock)
    : database(database), clock(clock) {}

std::optional<DownloadInfo> DownloadStore::keep(const std::string& name, const std::string& bytes) {
    // Both checks come before any hashing or database work. A file of exactly downloadLargest
    // bytes is still kept.
    if (!downloadNameValid(name) || bytes.size() > downloadLargest) return std::nullopt;
    DownloadInfo info{name, static_cast<long long>(bytes.size()), sha256Hex(bytes), clock.now()};
    // Base64 turns three bytes into four characters, so the stored text is about a third longer
    // than the file. The size and the hash describe the raw bytes.
    std::string data = toBase64(bytes);
    database.write([&](soci::session& sql) {
        // Replacing is a delete and an insert because latest() goes by the highest id: an update
        // in place would leave the row's id, and so its turn, as it was.
        sql << "DELETE FROM downloads WHERE name = :n", soci::use(info.name);
        sql << "INSERT INTO downloads (name, data, size, sha256, added_at)"
               " VALUES (:n, :d, :s, :h, :t)",
            soci::use(info.name), soci::use(data), soci::use(info.size), soci::use(info.sha256),
            soci::use(info.addedAt);
    });
    return info;
}

std::optional<DownloadInfo> DownloadStore::latest() {
    DownloadInfo info;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT name, size, sha256, added_at FROM downloads ORDER BY id DESC LIMIT 1",
            soci::into(info.name), soci::into(info.size), soci::into(info.sha256),
            soci::into(info.addedAt);
        return sql.got_data();
    });
    if (!found) return std::nullopt;
    return info;
}

// The stored hash is read on every call, so a file replaced under the same name, by this process
// or another, is noticed, while an unchanged one costs only this short read.
std::optional<std::string> DownloadStore::bytes(const std::string& name) {
    std::string sha, data;
    bool found = database.read([&](soci::session& sql) {
        sql << "SELECT sha256 FROM downloads WHERE name = :n", soci::use(name), soci::into(sha);
        return sql.got_data();
    });
    if (!found) return std::nullopt;
    // Held through the load as well, so callers that arrive meanwhile wait and then find the file
    // in memory instead of loading it again. There is room for one file: requests alternating
    // between two names load each time.
    std::lock_guard<std::mutex> one(lock);
    if (cachedName == name && cachedSha == sha) return cachedBytes;
    database.read([&](soci::session& sql) {
        sql << "SELECT data FROM downloads WHERE name = :n", soci::use(name), soci::into(data);
    });
    cachedName = name;
    cachedSha = sha;
    cachedBytes = fromBase64(data);
    return cachedBytes;
}

}  // namespace tankrusch::portal
