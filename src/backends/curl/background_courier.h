// SPDX-License-Identifier: GPL-3.0-or-later
// BackgroundCourier: a thread of its own that delivers the game records of accepted scores
// (a RecordCourier under a lock) while the game goes on.
//
// send() only queues and wakes the thread; the thread posts whatever is due over a transport
// of its own, never holding the lock while it posts. The destructor cancels a post in
// progress and ends the thread, then gives what is still owed one last attempt, bounded by
// a few seconds in all, so that quitting never hangs on an unreachable portal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "backends/curl/curl_transport.h"
#include "platform/steady_clock.h"
#include "protocol/record_courier.h"

namespace tankrusch {

class BackgroundCourier final : public RecordOutbox {
  public:
    // The last attempt's whole budget, which also bounds its connection and exchange.
    static constexpr std::chrono::milliseconds lastChance{3'000};

    BackgroundCourier(HttpTimeouts timeouts, std::string library);
    ~BackgroundCourier() override;

    BackgroundCourier(const BackgroundCourier&) = delete;
    BackgroundCourier& operator=(const BackgroundCourier&) = delete;

    void send(RecordDelivery delivery) override;

    struct Counts {
        std::size_t pending = 0;
        int attempts = 0;
        int delivered = 0;
        int refused = 0;
        int abandoned = 0;
    };
    Counts counts() const;

  private:
    void run();
    void lastAttempt();

    std::string library;
    CurlTransport transport;
    SteadyClock clock;
    mutable std::mutex mutex;
    std::condition_variable wake;
    RecordCourier courier{clock};  // under the mutex
    bool stopping = false;         // under the mutex
    std::thread worker;            // last: it starts once everything above exists
};

}  // namespace tankrusch
