// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/hash_queue.h"

namespace tankrusch::portal {
namespace {

unsigned processors() {
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}

}  // namespace

HashQueue::HashQueue(unsigned threads, std::size_t capacity) {
    unsigned count = threads == 0 ? processors() : threads;
    limit = capacity == 0 ? 8 * std::size_t{count} : capacity;
    for (unsigned i = 0; i < count; ++i) workers.emplace_back([this] { work(); });
}

HashQueue::~HashQueue() {
    stop();
}

bool HashQueue::submit(HashJob job) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping || jobs.size() >= limit) return false;
        jobs.push_back(std::move(job));
    }
    ready.notify_one();
    return true;
}

void HashQueue::stop() {
    std::deque<HashJob> left;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping && workers.empty()) return;
        stopping = true;
        left.swap(jobs);
    }
    ready.notify_all();
    for (HashJob& job : left) job.drop();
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
        }
        if (job.clientGone()) {
            {
                std::lock_guard<std::mutex> guard(lock);
                ++dropped;
            }
            job.drop();
        } else {
            job.run();
        }
    }
}

}  // namespace tankrusch::portal
