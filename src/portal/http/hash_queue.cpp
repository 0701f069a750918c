// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/hash_queue.h"

#include <algorithm>
#include <optional>

namespace tankrusch::portal {
namespace {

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
        if (jobs.size() >= limit) {
            auto heaviest =
                std::max_element(waitingOf.begin(), waitingOf.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            auto own = waitingOf.find(job.owner);
            std::size_t mine = own == waitingOf.end() ? 0 : own->second;
            // Only a clear difference displaces, so two clients never take turns at it.
            if (heaviest == waitingOf.end() || heaviest->second < mine + 2) return false;
            const std::string owner = heaviest->first;
            auto newest = std::find_if(jobs.rbegin(), jobs.rend(),
                                       [&owner](const HashJob& j) { return j.owner == owner; });
            displaced = std::move(*newest);
            jobs.erase(std::next(newest).base());
            forget(owner);
        }
        ++waitingOf[job.owner];
        jobs.push_back(std::move(job));
    }
    ready.notify_one();
    if (displaced) displaced->drop(Dropped::displaced);
    return true;
}

void HashQueue::forget(const std::string& owner) {
    auto entry = waitingOf.find(owner);
    if (entry != waitingOf.end() && --entry->second == 0) waitingOf.erase(entry);
}

void HashQueue::stop() {
    std::deque<HashJob> left;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping && workers.empty()) return;
        stopping = true;
        left.swap(jobs);
        waitingOf.clear();
    }
    ready.notify_all();
    for (HashJob& job : left) job.drop(Dropped::stopped);
    for (std::thread& worker : workers) worker.join();
    workers.clear();
}

std::size_t HashQueue::waiting() const {
    std::lock_guard<std::mutex> guard(lock);
    return jobs.size();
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
            ready.wait(guard, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
            forget(job.owner);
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
