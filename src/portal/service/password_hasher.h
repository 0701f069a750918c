// SPDX-License-Identifier: GPL-3.0-or-later
// Password hashes: argon2id in libsodium's string form (algorithm, cost and salt inside),
// so a hash made with other limits still verifies after the limits change.
//
// Hashing costs tens of milliseconds and tens of megabytes; at most `parallel` hashes run at
// once and the other callers wait, so a burst of logins cannot exhaust the memory.
#pragma once

#include <cstddef>
#include <semaphore>
#include <string>
#include <string_view>

namespace tankrusch::portal {

struct HashCost {
    unsigned long long operations = 0;
    std::size_t memoryBytes = 0;

    // libsodium's interactive limits: what a login should cost.
    static HashCost interactive();
    // The smallest libsodium allows: for tests, where the cost only slows the suite down.
    static HashCost minimum();
};

class PasswordHasher {
  public:
    // parallel 0: one hash per processor.
    explicit PasswordHasher(HashCost cost = HashCost::interactive(), unsigned parallel = 0);

    // Throws std::runtime_error when the memory for the hash cannot be had.
    std::string hash(std::string_view password);
    // False also for a stored text that is no hash of ours.
    bool verify(const std::string& stored, std::string_view password);

  private:
    HashCost cost;
    std::counting_semaphore<> slots;
};

}  // namespace tankrusch::portal
