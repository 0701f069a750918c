// SPDX-License-Identifier: GPL-3.0-or-later
// The replay workers: a fixed number of threads that take records from the queue, replay
// them and list or flag their scores. A record never waits on the request that brought it.
//
// Bounds: at most `threads` replays at once, each at most replayLongest updates, at most
// `perAccount` of them on the records of one account (one account's flood keeps to its
// share of the workers while everyone else's records pass it); the queue itself is in the
// database.
#pragma once

#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "portal/service/game_replay.h"
#include "portal/service/services.h"

namespace tankrusch::portal {

// A render stopped because something more urgent waits; it is tried again later.
struct RenderPutOff : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Renders a record's game as a WebM video; throws std::runtime_error when it cannot, and
// RenderPutOff when `keepGoing` (asked now and then) says no.
class VideoRenderer {
  public:
    virtual ~VideoRenderer() = default;
    virtual std::string render(std::string_view record, const std::function<bool()>& keepGoing) = 0;
};

class ReplayWorkers {
  public:
    // Without a renderer no videos are made.
    ReplayWorkers(Services& services, GameReplayer& replayer, VideoRenderer* renderer = nullptr);
    ~ReplayWorkers();

    ReplayWorkers(const ReplayWorkers&) = delete;
    ReplayWorkers& operator=(const ReplayWorkers&) = delete;

    // Writes a line for every replay's outcome (the score verified, or flagged and why).
    void logTo(std::ostream& out) { log = &out; }
    // Starts the threads; they run until stop() or the destructor.
    void start(unsigned threads, long long perAccount);
    void stop();

    // Replays one waiting record on the calling thread; false when none was waiting.
    bool runOne(long long perAccount);
    // Renders the video of one of a competition's ten best that has none yet; false when
    // there was none to render. One at a time in this process.
    bool renderOne();

  private:
    void work(long long perAccount);

    Services& services;
    GameReplayer& replayer;
    VideoRenderer* renderer;
    std::mutex rendering;
    std::ostream* log = nullptr;
    std::mutex logging;
    std::vector<std::thread> threads;
};

}  // namespace tankrusch::portal
