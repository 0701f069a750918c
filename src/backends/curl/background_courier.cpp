// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/curl/background_courier.h"

namespace tankrusch {

// The name is copied into the member before the parameter is moved into the transport, because
// lastAttempt() needs it again.
BackgroundCourier::BackgroundCourier(HttpTimeouts timeouts, std::string library)
    : library(library), transport(timeouts, std::move(library)), worker([this] { run(); }) {}

BackgroundCourier::~BackgroundCourier() {
    {
        std::lock_guard lock(mutex);
        // Set under the lock, so it cannot change between the thread's test and its wait; the
        // wake-up could otherwise be missed and join() would hang.
        stopping = true;
    }
    transport.cancel();
    wake.notify_all();
    worker.join();
    lastAttempt();
}

void BackgroundCourier::send(RecordDelivery delivery) {
    {
        std::lock_guard lock(mutex);
        courier.send(std::move(delivery));
    }
    wake.notify_all();
}

BackgroundCourier::Counts BackgroundCourier::counts() const {
    std::lock_guard lock(mutex);
    return {courier.pendingCount(), courier.attempts, courier.delivered, courier.refused,
            courier.abandoned};
}

void BackgroundCourier::run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
        std::optional<std::uint32_t> wait = courier.untilDue();
        if (!wait) {
            wake.wait(lock);
            continue;
        }
        if (*wait > 0) {
            // A new delivery or the destructor can end this wait early, so the loop works out the
            // due time afresh.
            wake.wait_for(lock, std::chrono::milliseconds(*wait));
            continue;
        }
        std::optional<RecordDelivery> due = courier.takeDue();
        // send() and counts() need the lock, and must not wait for a post that may last until its
        // timeout.
        lock.unlock();
        HttpOutcome outcome;
        if (transport.load().ready()) {
            outcome = transport.post(due->endpoint, due->form, due->replyLimit);
        } else {
            outcome.failureText = "libcurl is not loaded";
        }
        lock.lock();
        courier.settle(outcome);
    }
}

// Alone now: the thread has ended.
void BackgroundCourier::lastAttempt() {
    if (!courier.pending()) return;
    const auto deadline = std::chrono::steady_clock::now() + lastChance;
    while (courier.pending()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        // Each post gets only the time left: if the first takes 1200 of the 3000 ms, the next has
        // 1800. The thread's own transport cannot serve here, as it stays cancelled.
        CurlTransport quick({left, left}, library);
        if (!quick.load().ready()) return;
        if (!courier.deliverFirstNow(quick)) return;  // the portal is not answering yet
    }
}

}  // namespace tankrusch
