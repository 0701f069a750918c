// SPDX-License-Identifier: GPL-3.0-or-later
// The hash queue alone: order, its bound, and the place a flooding client gives up.
#include "portal/http/hash_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tankrusch::portal {
namespace {

// Waits (a few seconds at most) until `done` holds.
template <class Condition>
void waitFor(Condition done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(HashQueue, RunsInOrderAndAFullQueueTakesALighterClientInPlaceOfTheHeaviestsNewest) {
    HashQueue queue(1, 3);
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    std::mutex record;
    std::vector<std::string> ran;
    std::vector<std::string> dropped;
    std::atomic<bool> started{false};
    auto job = [&](const std::string& owner, const std::string& name) {
        return HashJob{
            owner, [] { return false; },
            [&, name] {
                started = true;
                std::lock_guard<std::mutex> wait(gate);
                std::lock_guard<std::mutex> guard(record);
                ran.push_back(name);
            },
            [&, name](Dropped why) {
                std::lock_guard<std::mutex> guard(record);
                dropped.push_back(name + (why == Dropped::displaced ? " displaced" : ""));
            }};
    };
    ASSERT_TRUE(queue.submit(job("flood", "running")));
    while (!started) std::this_thread::yield();
    ASSERT_TRUE(queue.submit(job("flood", "f1")));
    ASSERT_TRUE(queue.submit(job("flood", "f2")));
    ASSERT_TRUE(queue.submit(job("other", "o1")));
    EXPECT_FALSE(queue.submit(job("flood", "f3"))) << "full, and the flood has the most already";
    EXPECT_TRUE(queue.submit(job("honest", "h1"))) << "takes the place of the flood's newest";
    EXPECT_FALSE(queue.submit(job("other", "o2"))) << "one each now: no clear difference";
    EXPECT_EQ(queue.waiting(), 3u);
    closed.unlock();
    waitFor([&] {
        std::lock_guard<std::mutex> guard(record);
        return ran.size() == 4;
    });
    queue.stop();
    EXPECT_EQ(ran, (std::vector<std::string>{"running", "f1", "o1", "h1"}));
    EXPECT_EQ(dropped, (std::vector<std::string>{"f2 displaced"}));
}

TEST(HashQueue, AJobWhoseClientHasGoneIsDroppedUnrun) {
    HashQueue queue(1, 4);
    std::atomic<int> runs{0};
    std::atomic<int> gone{0};
    queue.submit({"a", [] { return true; }, [&] { ++runs; },
                  [&](Dropped why) { gone += why == Dropped::clientGone; }});
    waitFor([&] { return gone == 1; });
    queue.stop();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(queue.abandoned(), 1u);
}

}  // namespace
}  // namespace tankrusch::portal
