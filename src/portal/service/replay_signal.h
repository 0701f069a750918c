// SPDX-License-Identifier: GPL-3.0-or-later
// Wakes the replay workers when a record has arrived, so that it need not wait for their
// next look at the queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tankrusch::portal {

class ReplaySignal {
  public:
    void notify() {
        {
            std::lock_guard<std::mutex> hold(lock);
            raised = true;
        }
        changed.notify_all();
    }
    // Returns when notified or stopped or after `most`; true unless stopped.
    bool wait(std::chrono::milliseconds most) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, most, [this] { return raised || stopped; });
        raised = false;
        return !stopped;
    }
    void stop() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopped = true;
        }
        changed.notify_all();
    }

  private:
    std::mutex lock;
    std::condition_variable changed;
    bool raised = false;
    bool stopped = false;
};

}  // namespace tankrusch::portal
