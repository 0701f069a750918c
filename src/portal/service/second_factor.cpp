// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/second_factor.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <array>
#include <cctype>
#include <vector>

namespace tankrusch::portal {

namespace {

// Makes one-time codes from a base32 secret and the time, and checks an operator's code against
// the secret stored with the account. codeAtStep() does the computing for both totpCode() and
// accepts(). issue() stores a new secret and sets the account's last used step to 0; accepts()
// raises that step with each code it takes, and refuses codes of that step or earlier ones.
constexpr long long stepSeconds = 30;
// A symbol's value is its index: A is 0, Z is 25, 2 is 26 and 7 is 31.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Collects five bits per symbol and gives out a byte whenever eight are there. "MY" is 12 and 24,
// ten bits making 408; 408 >> 2 is 102, and the two bits left over are dropped. Lower case, spaces
// and '=' are accepted; text that yields no byte gives nothing.
std::optional<std::vector<unsigned char>> fromBase32(std::string_view text) {
    std::vector<unsigned char> bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // The length 32 leaves out the terminating zero, which would otherwise match a zero
        // character in the text.
        const char* at = std::char_traits<char>::find(alphabet, 32, c);
        if (!at) return std::nullopt;
        buffer = (buffer << 5) | static_cast<unsigned>(at - alphabet);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<unsigned char>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

// Writes no '=' padding. The 20 bytes of issue() are 160 bits and give exactly 32 symbols.
std::string toBase32(const unsigned char* bytes, std::size_t size) {
    std::string text;
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        buffer = (buffer << 8) | bytes[i];
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text += alphabet[(buffer >> bits) & 31];
        }
        buffer &= (1u << bits) - 1;
    }
    // Leftover bits are filled up with zeros on the right: byte 102 gives M, then its last bits
    // 110 become 11000, which is Y.
    if (bits > 0) text += alphabet[(buffer << (5 - bits)) & 31];
    return text;
}

std::optional<std::string> codeAtStep(std::string_view secret, long long step) {
    std::optional<std::vector<unsigned char>> key = fromBase32(secret);
    if (!key) return std::nullopt;
    std::array<unsigned char, 8> counter{};
    // Big-endian, as the standard wants the counter: step 1 sets only the last byte.
    for (int i = 7; i >= 0; --i, step >>= 8) counter[i] = static_cast<unsigned char>(step & 0xff);
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned length = 0;
    if (!HMAC(EVP_sha1(), key->data(), static_cast<int>(key->size()), counter.data(),
              counter.size(), mac.data(), &length) ||
        length < 20) {
        return std::nullopt;
    }
    // The offset is 0 to 15, so the four bytes read end at index 18 at most, within the 20 bytes
    // required above. Masking the first with 0x7f leaves a 31-bit number.
    int offset = mac[length - 1] & 0x0f;
    unsigned long value = (static_cast<unsigned long>(mac[offset] & 0x7f) << 24) |
                          (static_cast<unsigned long>(mac[offset + 1]) << 16) |
                          (static_cast<unsigned long>(mac[offset + 2]) << 8) | mac[offset + 3];
    std::string code = std::to_string(value % 1'000'000);
    // Keeps leading zeros: 42 becomes "000042".
    return std::string(6 - code.size(), '0') + code;
}

}  // namespace

std::optional<std::string> totpCode(std::string_view secret, long long unixSeconds) {
    return codeAtStep(secret, unixSeconds / stepSeconds);
}

SecondFactor::SecondFactor(Database& database, WallClock& clock)
    : database(database), clock(clock) {}

std::string SecondFactor::issue(long long accountId) {
    std::array<unsigned char, 20> random{};
    randombytes_buf(random.data(), random.size());
    std::string secret = toBase32(random.data(), random.size());
    database.write([&](soci::session& sql) {
        // Resetting the step lets the new secret's codes count at once, whatever step the earlier
        // secret had reached.
        sql << "UPDATE accounts SET totp_secret = :s, totp_step = 0 WHERE id = :i",
            soci::use(secret), soci::use(accountId);
    });
    return secret;
}

void SecondFactor::remove(long long accountId) {
    database.write([&](soci::session& sql) {
        sql << "UPDATE accounts SET totp_secret = '', totp_step = 0 WHERE id = :i",
            soci::use(accountId);
    });
}

bool SecondFactor::required(long long accountId) {
    std::string secret;
    database.read([&](soci::session& sql) {
        sql << "SELECT totp_secret FROM accounts WHERE id = :i", soci::use(accountId),
            soci::into(secret);
    });
    return !secret.empty();
}

bool SecondFactor::accepts(long long accountId, std::string_view code) {
    std::string secret;
    long long usedStep = 0;
    database.read([&](soci::session& sql) {
        sql << "SELECT totp_secret, totp_step FROM accounts WHERE id = :i", soci::use(accountId),
            soci::into(secret), soci::into(usedStep);
    });
    // The comparison below reads exactly six bytes from each side, so the length has to be checked
    // first.
    if (secret.empty() || code.size() != 6) return false;
    long long now = clock.now() / stepSeconds;
    // At 3000 seconds the steps are 99, 100 and 101. Once the code of 101 was taken, those of 99
    // and 100 are refused too.
    for (long long step : {now - 1, now, now + 1}) {
        std::optional<std::string> expected = codeAtStep(secret, step);
        if (!expected || step <= usedStep || sodium_memcmp(expected->data(), code.data(), 6) != 0) {
            continue;
        }
        // Used up in the statement that checks it was not, so one code never opens twice.
        return database.write([&](soci::session& sql) {
            soci::statement mark =
                (sql.prepare
                     << "UPDATE accounts SET totp_step = :s WHERE id = :i AND totp_step < :s2",
                 soci::use(step), soci::use(accountId), soci::use(step));
            mark.execute(true);
            return mark.get_affected_rows() > 0;
        });
    }
    return false;
}

std::string otpauthUri(const std::string& issuer, const std::string& account,
                       const std::string& secret) {
    auto escaped = [](const std::string& text) {
        std::string out;
        const char* hex = "0123456789ABCDEF";
        // Unsigned, so that bytes above 127 are valid for isalnum and as indexes: the UTF-8 bytes
        // C3 A9 become %C3%A9.
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '@') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    // The secret goes in unescaped, so it has to be plain base32 as issue() returns it. Digits and
    // period must agree with codeAtStep() and stepSeconds.
    return "otpauth://totp/" + escaped(issuer) + ":" + escaped(account) + "?secret=" + secret +
           "&issuer=" + escaped(issuer) + "&digits=6&period=30";
}

}  // namespace tankrusch::portal
