// SPDX-License-Identifier: GPL-3.0-or-later
// The replay workers: a fixed number of threads that take records from the queue, replay
// them and list or flag their scores. A record never waits on the request that brought it.
//
// Bounds: at most `threads` replays at once, each at most replayLongest updates, at most
// `perAccount` of them on the records of one account (one account's flood keeps to its
// share of the workers while everyone else's records pass it); the queue itself is in the
// database.
#pragma once

#include <thread>
#include <vector>

#include "portal/service/game_replay.h"
#include "portal/service/services.h"

namespace tankrusch::portal {

class ReplayWorkers {
  public:
    ReplayWorkers(Services& services, GameReplayer& replayer);
    ~ReplayWorkers();

    ReplayWorkers(const ReplayWorkers&) = delete;
    ReplayWorkers& operator=(const ReplayWorkers&) = delete;

    // Starts the threads; they run until stop() or the destructor.
    void start(unsigned threads, long long perAccount);
    void stop();

    // Replays one waiting record on the calling thread; false when none was waiting.
    bool runOne(long long perAccount);

  private:
    void work(long long perAccount);

    Services& services;
    GameReplayer& replayer;
    std::vector<std::thread> threads;
};

}  // namespace tankrusch::portal
