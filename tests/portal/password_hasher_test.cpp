// SPDX-License-Identifier: GPL-3.0-or-later
// Password hashes: the string form that libsodium writes and reads, so hashes stored before
// still verify, and slots that keep their memory between hashes of different threads.
#include "portal/service/password_hasher.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <thread>
#include <vector>

namespace tankrusch::portal::testing {
namespace {

// Checks PasswordHasher against libsodium in both directions: the two helpers call
// crypto_pwhash_str_alg and crypto_pwhash_str_verify directly, so a hash made on one side can be
// verified on the other. The first test swaps hashes at two costs. The second offers the right
// password with strings that are cut short, altered or ask for impossible parameters. The third
// has eight threads hash and verify through one hasher built with 3 as its second argument.
std::string sodiumHash(const std::string& password, HashCost cost, int algorithm) {
    char out[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str_alg(out, password.data(), password.size(), cost.operations,
                                    cost.memoryBytes, algorithm),
              0);
    return out;
}

bool sodiumVerifies(const std::string& stored, const std::string& password) {
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

TEST(PasswordHasher, HashesOfLibsodiumVerifyAndOursVerifyThere) {
    for (HashCost cost : {HashCost::minimum(), HashCost::interactive()}) {
        PasswordHasher hasher(cost, 2);
        std::string before = sodiumHash("GurkaTraktor47", cost, crypto_pwhash_ALG_ARGON2ID13);
        EXPECT_TRUE(hasher.verify(before, "GurkaTraktor47")) << before;
        EXPECT_FALSE(hasher.verify(before, "hemligt124")) << before;

        std::string ours = hasher.hash("GurkaTraktor47");
        // A hash starts "$argon2id$v=19$m=", with '$' at 0, 9 and 14, so a search from 15 finds
        // the '$' after the cost fields. The compared prefix thus ends before the salt, which
        // differs between any two hashes.
        EXPECT_EQ(ours.substr(0, before.find('$', 15)), before.substr(0, before.find('$', 15)))
            << "the same algorithm, version and cost: " << ours;
        EXPECT_TRUE(sodiumVerifies(ours, "GurkaTraktor47")) << ours;
        EXPECT_FALSE(sodiumVerifies(ours, "Hemligt123")) << ours;
        EXPECT_TRUE(hasher.verify(ours, "GurkaTraktor47"));
        EXPECT_NE(hasher.hash("GurkaTraktor47"), ours) << "a fresh salt each time";
    }
}

TEST(PasswordHasher, OtherTextsDoNotVerify) {
    PasswordHasher hasher(HashCost::minimum(), 1);
    std::string good = hasher.hash("GurkaTraktor47");
    HashCost argon2iCost{3, HashCost::minimum().memoryBytes};  // argon2i takes 3 passes or more
    std::string argon2i = sodiumHash("GurkaTraktor47", argon2iCost, crypto_pwhash_ALG_ARGON2I13);
    EXPECT_TRUE(hasher.verify(argon2i, "GurkaTraktor47"))
        << "libsodium's other form still verifies";
    // The last three entries keep the salt and hash of a good string. Searching for '$' from 20
    // starts inside the cost fields and lands on the one before the salt, so only the version or
    // the cost is spoiled.
    const std::string bad[] = {
        "",
        "GurkaTraktor47",
        "$argon2id$",
        good.substr(0, good.size() - 10),
        good.substr(0, good.rfind('$')) + "$!!!!",
        "$argon2id$v=16" + good.substr(good.find("$m=")),
        "$argon2id$v=19$m=8,t=0,p=1" + good.substr(good.find('$', 20)),
        "$argon2id$v=19$m=,t=1,p=1" + good.substr(good.find('$', 20)),
    };
    for (const std::string& text : bad) EXPECT_FALSE(hasher.verify(text, "GurkaTraktor47")) << text;
}

TEST(PasswordHasher, ThreadsShareTheSlotsMemoryWithoutMixingHashes) {
    PasswordHasher hasher(HashCost::minimum(), 3);
    std::vector<std::thread> threads;
    // One counter per thread: each thread writes only its own element, so no lock is needed, and
    // the sums are read after the joins.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // With i below 20, t * 100 + i is different for every thread and round: thread 3
                // in round 7 uses 307. A hash computed in another thread's memory would therefore
                // fail to verify.
                std::string password = "lösen" + std::to_string(t * 100 + i);
                std::string stored = hasher.hash(password);
                if (!hasher.verify(stored, password) || hasher.verify(stored, password + "x") ||
                    !sodiumVerifies(stored, password)) {
                    ++wrong[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int count : wrong) EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace tankrusch::portal::testing
