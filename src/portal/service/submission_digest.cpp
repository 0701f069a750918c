// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/submission_digest.h"

#include <sodium.h>

#include "portal/service/portal_secrets.h"

namespace tankrusch::portal {

namespace {

// Turns a submission's body into a keyed BLAKE2b digest in hexadecimal, the same body giving the
// same digits as long as the secret stays the same.
constexpr char submissionKeyName[] = "submission-key";

}  // namespace

std::string SubmissionDigest::of(std::string_view body) {
    std::string secret;
    {
        // Guards only the loading and copying of the key, so threads hash at the same time with
        // their own copy.
        std::lock_guard<std::mutex> one(reading);
        if (key.empty()) key = portalSecret(database, submissionKeyName);
        secret = key;
    }
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(body.data()),
                       body.size(), reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size());
    // Two digits a byte and the terminating zero: 2 * 32 + 1 = 65.
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace tankrusch::portal
