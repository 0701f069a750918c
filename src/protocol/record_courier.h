// SPDX-License-Identifier: GPL-3.0-or-later
// RecordCourier: delivers the game records of accepted submissions until the portal takes
// each one or refuses it for good.
//
// A record is owed once its submission was answered "0". The records go in the order they
// were accepted, one at a time: a later best score's record waits behind an earlier one.
// The portal's "0" delivers it; "1" to "4" (account, password, no such submission, one
// attached already) and a 400 or 413 (bytes it will never read) refuse it for good. Anything
// else (no answer, a reset connection, 429, 5xx, a reply that is not the portal's) is tried
// again: after 2 s, doubling to a cap of 5 minutes, or after the portal's Retry-After when
// that is longer (up to an hour), at most maxAttempts times in all.
//
// Not thread-safe: it is driven either from one thread (tests, on a virtual clock) or under
// its owner's lock, which takeDue() and settle() let it release while a request is posted.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/http_transport.h"
#include "protocol/record_outbox.h"

namespace tankrusch {

class RecordCourier final : public RecordOutbox {
  public:
    static constexpr std::uint32_t firstDelay = 2'000;
    static constexpr std::uint32_t longestDelay = 300'000;
    static constexpr std::uint32_t longestRetryAfter = 3'600'000;
    static constexpr int maxAttempts = 40;

    // What became of one attempt.
    enum class Verdict { delivered, refused, tryAgain };
    static Verdict judge(const HttpOutcome& outcome);

    using Delivery = RecordDelivery;

    explicit RecordCourier(Clock& clock) : clock(clock) {}

    // Owed from now on; due at once when nothing is ahead of it.
    void send(Delivery delivery) override;

    bool pending() const { return !queue.empty(); }
    std::size_t pendingCount() const { return queue.size(); }
    // Milliseconds until the first record is due (0: now); nothing when none is owed or the
    // first one is being posted.
    std::optional<std::uint32_t> untilDue();

    // The first record owed, due or not, being posted or not (a last attempt that cannot wait
    // for an answer); nothing when none is owed.
    std::optional<Delivery> first() const;
    // The first record when it is due, marked as being posted; nothing otherwise.
    std::optional<Delivery> takeDue();
    // The outcome of the record takeDue() gave: it leaves the queue, or waits its next turn.
    void settle(const HttpOutcome& outcome);

    // takeDue(), post and settle() in one: true when a request was posted.
    bool deliverDue(HttpTransport& transport);
    // The first record once more, due or not (the last chance before the program ends):
    // true when that settled it, delivered or refused.
    bool deliverFirstNow(HttpTransport& transport);

    // Counts for tests and the report of a run.
    int delivered = 0;
    int refused = 0;
    int abandoned = 0;  // tried maxAttempts times without an answer that settled it
    int attempts = 0;   // of every record, every post

  private:
    struct Owed {
        Delivery delivery;
        int attempts = 0;
        std::uint32_t due = 0;  // clock value
        std::uint32_t backoff = 0;
    };

    Clock& clock;
    std::deque<Owed> queue;
    bool posting = false;
};

}  // namespace tankrusch
