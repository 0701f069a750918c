// SPDX-License-Identifier: GPL-3.0-or-later
// The work that hashes a password (submissions, logins, sign-ups, new passwords) runs here:
// one bounded queue on threads of its own, so that no page, file or health check ever waits
// behind a hash and a flood cannot pile up unbounded work.
//
// Each client (a job's `owner`, an address) has its jobs run in the order they came, and the
// clients with jobs waiting take turns, one job each: a player's one submission waits for at
// most one job of every other client, however many a flooding address has queued. A full
// queue refuses at once (the caller answers 503), except that a job whose client has fewer
// jobs waiting than the client with the most takes the place of that client's newest one: a
// flood from a few addresses that retries the moment it is refused cannot keep everyone else
// out. A job whose client has gone by the time a thread takes it is dropped without being run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tankrusch::portal {

enum class Dropped { clientGone, displaced, stopped };

struct HashJob {
    std::string owner;                 // who asked: the client's address
    std::function<bool()> clientGone;  // asked just before the job would run
    std::function<void()> run;
    std::function<void(Dropped why)> drop;  // instead of run
};

class HashQueue {
  public:
    // threads 0: one per processor; capacity 0: eight jobs waiting per thread.
    HashQueue(unsigned threads, std::size_t capacity);
    ~HashQueue();

    HashQueue(const HashQueue&) = delete;
    HashQueue& operator=(const HashQueue&) = delete;

    // False, at once, when the queue is full (and the job may not take another's place) or
    // stopped; the job is then neither run nor dropped.
    bool submit(HashJob job);
    // Drops the waiting jobs and waits for the running ones; later submissions are refused.
    void stop();

    std::size_t waiting() const;
    std::size_t capacity() const { return limit; }
    unsigned threads() const { return threadCount; }
    // The jobs dropped because their client had gone, since the start.
    std::size_t abandoned() const;

  private:
    void work();
    // The oldest job of the client whose turn it is; the client goes to the end of the turns.
    HashJob next();

    std::size_t limit;
    unsigned threadCount;
    mutable std::mutex lock;
    std::condition_variable ready;
    std::map<std::string, std::deque<HashJob>> waitingOf;  // per owner, oldest first
    std::deque<std::string> turns;                         // the owners with jobs, next first
    std::size_t count = 0;                                 // jobs waiting in all
    std::size_t dropped = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace tankrusch::portal
