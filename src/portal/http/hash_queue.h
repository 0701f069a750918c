// SPDX-License-Identifier: GPL-3.0-or-later
// The work that hashes a password (submissions, logins, sign-ups, new passwords) runs here:
// one bounded queue, first come first served, on threads of its own, so that no page, file
// or health check ever waits behind a hash and a flood cannot pile up unbounded work.
//
// A full queue refuses at once (the caller answers 503). A job whose client has gone by the
// time a thread takes it is dropped without being run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tankrusch::portal {

struct HashJob {
    std::function<bool()> clientGone;  // asked just before the job would run
    std::function<void()> run;
    std::function<void()> drop;  // instead of run: the client had gone, or the queue stopped
};

class HashQueue {
  public:
    // threads 0: one per processor; capacity 0: eight jobs waiting per thread.
    HashQueue(unsigned threads, std::size_t capacity);
    ~HashQueue();

    HashQueue(const HashQueue&) = delete;
    HashQueue& operator=(const HashQueue&) = delete;

    // False, at once, when the queue is full or stopped; the job is then neither run nor
    // dropped.
    bool submit(HashJob job);
    // Drops the waiting jobs and waits for the running ones; later submissions are refused.
    void stop();

    std::size_t waiting() const;
    std::size_t capacity() const { return limit; }
    unsigned threads() const { return static_cast<unsigned>(workers.size()); }
    // The jobs dropped because their client had gone, since the start.
    std::size_t abandoned() const;

  private:
    void work();

    std::size_t limit;
    mutable std::mutex lock;
    std::condition_variable ready;
    std::deque<HashJob> jobs;
    std::size_t dropped = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace tankrusch::portal
