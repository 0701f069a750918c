// SPDX-License-Identifier: GPL-3.0-or-later
// Password hashes: argon2id in the usual string form (algorithm, cost and salt inside,
// "$argon2id$v=19$m=…,t=…,p=1$SALT$HASH"), so a hash made with other limits still verifies
// after the limits change, and hashes libsodium wrote verify here and the other way round.
//
// Hashing costs tens of milliseconds and tens of megabytes; at most `parallel` hashes run at
// once and the other callers wait, so a burst of logins cannot exhaust the memory. Each of
// those slots keeps its hash memory from one hash to the next: mapping and unmapping 64 MiB
// per hash makes the threads of one process queue on the process's memory-map lock, so one
// process would hash at a fraction of what as many processes as cores do.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>
#include <vector>

namespace tankrusch::portal {

struct HashCost {
    unsigned long long operations = 0;
    std::size_t memoryBytes = 0;

    // libsodium's interactive limits: what a login should cost.
    static HashCost interactive();
    // The smallest libsodium allows: for tests, where the cost only slows the suite down.
    static HashCost minimum();
};

class HashMemory;

class PasswordHasher {
  public:
    // parallel 0: one hash per processor.
    explicit PasswordHasher(HashCost cost = HashCost::interactive(), unsigned parallel = 0);
    ~PasswordHasher();

    PasswordHasher(const PasswordHasher&) = delete;
    PasswordHasher& operator=(const PasswordHasher&) = delete;

    // Throws std::runtime_error when the memory for the hash cannot be had.
    std::string hash(std::string_view password);
    // False also for a stored text that is no hash of ours.
    bool verify(const std::string& stored, std::string_view password);

  private:
    class Slot;

    HashCost cost;
    std::counting_semaphore<> slots;
    std::mutex memoryMutex;
    std::vector<std::unique_ptr<HashMemory>> idleMemory;  // one per slot, once it has hashed
};

}  // namespace tankrusch::portal
