// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/password_hasher.h"

#include <sodium.h>

#include <stdexcept>
#include <thread>

namespace tankrusch::portal {

namespace {

unsigned slotCount(unsigned parallel) {
    if (parallel != 0) return parallel;
    unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : processors;
}

class Slot {
  public:
    explicit Slot(std::counting_semaphore<>& slots) : slots(slots) { slots.acquire(); }
    ~Slot() { slots.release(); }

  private:
    std::counting_semaphore<>& slots;
};

}  // namespace

HashCost HashCost::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(HashCost cost, unsigned parallel)
    : cost(cost), slots(static_cast<std::ptrdiff_t>(slotCount(parallel))) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

std::string PasswordHasher::hash(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    Slot slot(slots);
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations,
                              cost.memoryBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("out of memory for a password hash");
    }
    return out;
}

bool PasswordHasher::verify(const std::string& stored, std::string_view password) {
    Slot slot(slots);
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace tankrusch::portal
