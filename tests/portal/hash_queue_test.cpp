// SPDX-License-Identifier: GPL-3.0-or-later
// The hash queue alone: turns between clients, its bound, and the place a flooding client
// gives up.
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
    // Polls 500 times at 10 ms, about 5 s. It does not report a timeout, so callers check the
    // outcome themselves.
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Jobs that record their names; the first one holds the only thread until `release()`, so
// that the rest queue up behind it.
class HashQueueTest : public ::testing::Test {
  protected:
    // The callbacks use the fixture's members from the queue's thread, so the queue must be
    // finished before the fixture goes; each test keeps it as a local.
    HashJob job(const std::string& owner, const std::string& name) {
        return HashJob{
            owner, [] { return false; },
            [this, name] {
                // Set before blocking on the gate: it tells holdTheThread() that the thread is
                // taken.
                started = true;
                // The gate comes before `record`, so a job held here does not keep a drop from
                // being recorded.
                std::lock_guard<std::mutex> wait(gate);
                std::lock_guard<std::mutex> guard(record);
                ran.push_back(name);
            },
            [this, name](Dropped why) {
                std::lock_guard<std::mutex> guard(record);
                dropped.push_back(name + (why == Dropped::displaced ? " displaced" : ""));
            }};
    }
    void holdTheThread(HashQueue& queue) {
        // Returns once the job is running and no longer waiting, so it takes none of the queue's
        // places.
        ASSERT_TRUE(queue.submit(job("flood", "running")));
        while (!started) std::this_thread::yield();
    }
    void release(HashQueue& queue, std::size_t runs) {
        // `runs` includes the "running" job. stop() comes last because the tests then read `ran`
        // and `dropped` without the mutex.
        closed.unlock();
        waitFor([&] {
            std::lock_guard<std::mutex> guard(record);
            return ran.size() == runs;
        });
        queue.stop();
    }

    std::mutex gate;
    // Locks the gate as the fixture is built, on the test's thread, which must also be the one to
    // unlock it.
    std::unique_lock<std::mutex> closed{gate};
    std::mutex record;
    std::vector<std::string> ran;
    std::vector<std::string> dropped;
    std::atomic<bool> started{false};
};

TEST_F(HashQueueTest, AFullQueueTakesALighterClientInPlaceOfTheHeaviestsNewest) {
    // One thread and three places. f1, f2 and o1 fill them; h1 then pushes out f2, because flood
    // has two waiting and honest none. After that each client has one, and o2 finds nobody to
    // displace.
    HashQueue queue(1, 3);
    holdTheThread(queue);
    ASSERT_TRUE(queue.submit(job("flood", "f1")));
    ASSERT_TRUE(queue.submit(job("flood", "f2")));
    ASSERT_TRUE(queue.submit(job("other", "o1")));
    EXPECT_FALSE(queue.submit(job("flood", "f3"))) << "full, and the flood has the most already";
    EXPECT_TRUE(queue.submit(job("honest", "h1"))) << "takes the place of the flood's newest";
    EXPECT_FALSE(queue.submit(job("other", "o2"))) << "one each now: no clear difference";
    EXPECT_EQ(queue.waiting(), 3u);
    release(queue, 4);
    EXPECT_EQ(ran, (std::vector<std::string>{"running", "f1", "o1", "h1"}));
    EXPECT_EQ(dropped, (std::vector<std::string>{"f2 displaced"}));
}

TEST_F(HashQueueTest, ClientsTakeTurnsAndEachOnesJobsRunInTheOrderTheyCame) {
    HashQueue queue(1, 10);
    holdTheThread(queue);
    for (const char* name : {"f1", "f2", "f3"}) ASSERT_TRUE(queue.submit(job("flood", name)));
    for (const char* name : {"o1", "o2"}) ASSERT_TRUE(queue.submit(job("other", name)));
    ASSERT_TRUE(queue.submit(job("honest", "h1")));
    // Seven runs: "running" and six queued. The turns go f1 o1 h1, then f2 o2, then f3, as clients
    // run out of jobs.
    release(queue, 7);
    EXPECT_EQ(ran, (std::vector<std::string>{"running", "f1", "o1", "h1", "f2", "o2", "f3"}))
        << "the player's one job waits behind one job of each other client, not all of them";
    EXPECT_TRUE(dropped.empty());
}

TEST(HashQueue, AJobWhoseClientHasGoneIsDroppedUnrun) {
    HashQueue queue(1, 4);
    std::atomic<int> runs{0};
    std::atomic<int> gone{0};
    // The client counts as gone from the start. `gone` rises only if the reason is clientGone, so
    // a drop for another reason fails the test.
    queue.submit({"a", [] { return true; }, [&] { ++runs; },
                  [&](Dropped why) { gone += why == Dropped::clientGone; }});
    waitFor([&] { return gone == 1; });
    // The job refers to the counters, which are destroyed before the queue, so the queue is
    // stopped first.
    queue.stop();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(queue.abandoned(), 1u);
}

}  // namespace
}  // namespace tankrusch::portal
