// SPDX-License-Identifier: GPL-3.0-or-later
// Wakes the replay workers when a record has arrived, so that it need not wait for their
// next look at the queue.
#pragma once

#include <atomic>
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
        arrived.fetch_add(1, std::memory_order_relaxed);
        changed.notify_all();
    }
    // How many times notify() was called: a render asks whether a record came meanwhile.
    unsigned long long notifications() const { return arrived.load(std::memory_order_relaxed); }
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
    std::atomic<unsigned long long> arrived{0};
};

}  // namespace tankrusch::portal
