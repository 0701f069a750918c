// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/hash_queue.h"

#include <algorithm>
#include <optional>

namespace tankrusch::portal {
namespace {

// Runs hash jobs on a fixed set of threads and shares them out between owners. submit() files a
// job under its owner, each thread's work() takes one through next(), and an accepted job ends in
// either run() or drop(). waitingOf, turns and count change together under the lock, and an owner
// stands in turns once as long as it has jobs waiting. The jobs' callbacks are called with the
// lock released, so a slow one does not hold up submit().
unsigned processors() {
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}

}  // namespace

HashQueue::HashQueue(unsigned threads, std::size_t capacity) {
    threadCount = threads == 0 ? processors() : threads;
    limit = capacity == 0 ? 8 * std::size_t{threadCount} : capacity;
    for (unsigned i = 0; i < threadCount; ++i) workers.emplace_back([this] { work(); });
}

HashQueue::~HashQueue() {
    stop();
}

bool HashQueue::submit(HashJob job) {
    std::optional<HashJob> displaced;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping) return false;
        if (count >= limit) {
            auto heaviest = std::max_element(
                waitingOf.begin(), waitingOf.end(),
                [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
            // With a limit of 8, A at 5 jobs and B at 3, B's next job displaces A's newest and
            // leaves 4 each; another from B would need someone at 6 and is refused.
            auto own = waitingOf.find(job.owner);
            std::size_t mine = own == waitingOf.end() ? 0 : own->second.size();
            // Only a clear difference displaces, so two clients never take turns at it.
            if (heaviest == waitingOf.end() || heaviest->second.size() < mine + 2) return false;
            // The heaviest has two jobs at least, so it keeps its turn.
            displaced = std::move(heaviest->second.back());
            heaviest->second.pop_back();
            --count;
        }
        std::deque<HashJob>& own = waitingOf[job.owner];
        if (own.empty()) turns.push_back(job.owner);
        own.push_back(std::move(job));
        ++count;
    }
    ready.notify_one();
    if (displaced) displaced->drop(Dropped::displaced);
    return true;
}

// The caller holds the lock and has seen that count is not 0, since turns must not be empty here.
// If A has two jobs and B one, they run as A, B, A.
HashJob HashQueue::next() {
    std::string owner = std::move(turns.front());
    turns.pop_front();
    auto own = waitingOf.find(owner);
    HashJob job = std::move(own->second.front());
    own->second.pop_front();
    --count;
    if (own->second.empty())
        waitingOf.erase(own);
    else
        turns.push_back(std::move(owner));
    return job;
}

void HashQueue::stop() {
    std::map<std::string, std::deque<HashJob>> left;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping && workers.empty()) return;
        stopping = true;
        // Taken out under the lock, dropped after it; with count at 0 the threads leave work()
        // when they wake.
        left.swap(waitingOf);
        turns.clear();
        count = 0;
    }
    ready.notify_all();
    for (auto& [owner, jobs] : left) {
        for (HashJob& job : jobs) job.drop(Dropped::stopped);
    }
    // Waits for each running job, so a job must not call stop() itself: its thread would join
    // itself.
    for (std::thread& worker : workers) worker.join();
    workers.clear();
}

std::size_t HashQueue::waiting() const {
    std::lock_guard<std::mutex> guard(lock);
    return count;
}

std::size_t HashQueue::abandoned() const {
    std::lock_guard<std::mutex> guard(lock);
    return dropped;
}

void HashQueue::work() {
    for (;;) {
        HashJob job;
        {
            std::unique_lock<std::mutex> guard(lock);
            ready.wait(guard, [this] { return stopping || count != 0; });
            if (count == 0) return;
            job = next();
        }
        if (job.clientGone()) {
            {
                std::lock_guard<std::mutex> guard(lock);
                ++dropped;
            }
            job.drop(Dropped::clientGone);
        } else {
            job.run();
        }
    }
}

}  // namespace tankrusch::portal
