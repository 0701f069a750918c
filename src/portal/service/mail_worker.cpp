// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/mail_worker.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace tankrusch::portal {

namespace {

// Works off the outbox: runOnce() fetches up to this many due entries, claims each and passes it
// to handle(), which has a requested mail written, gives it to the relay and records the outcome.
// The thread from start() repeats this until a pass handles nothing, then sleeps until wake() or
// stop() sets a flag under the lock, or a second has gone by.
constexpr std::size_t batch = 100;

}  // namespace

// One failure gives 60 s and eight give 7680 s; nine would give 15360 s, which is cut to 14400 s.
long long retryDelay(long long failures) {
    long long delay = 60;
    for (long long i = 1; i < failures && delay < 4 * 3600; ++i) delay *= 2;
    return std::min<long long>(delay, 4 * 3600);
}

MailWorker::MailWorker(Outbox& outbox, Writer writer, Relay* relay, WallClock& clock)
    : outbox(outbox), writer(std::move(writer)), relay(relay), clock(clock) {}

MailWorker::~MailWorker() {
    stop();
}

std::size_t MailWorker::runOnce() {
    std::size_t handled = 0;
    // Without a relay, a written mail waits for the operator; only requests are work.
    for (const OutboxEntry& entry : outbox.due(batch, relay == nullptr)) {
        if (!outbox.claim(entry)) continue;
        handle(entry);
        ++handled;
    }
    return handled;
}

void MailWorker::handle(const OutboxEntry& entry) {
    Mail mail = entry.mail;
    if (entry.request) {
        std::optional<Mail> written = writer(*entry.request, entry.mail.recipient);
        if (!written) {
            // The writer found nothing to send, so the request's row goes and nothing is left to
            // retry.
            outbox.drop(entry.id);
            return;
        }
        mail = *written;
        outbox.written(entry.id, mail);
        if (relay == nullptr) return;
    }
    std::optional<std::string> failure = relay->deliver(mail);
    if (!failure) {
        outbox.sent(entry.id);
        return;
    }
    long long failures = entry.attempts + 1;
    // The eighth failure sets a time that due() never reaches, so the entry stays unsent with its
    // reason.
    long long next = failures >= attempts ? std::numeric_limits<long long>::max()
                                          : clock.now() + retryDelay(failures);
    outbox.failed(entry.id, *failure, next);
}

void MailWorker::start() {
    thread = std::thread([this] {
        std::unique_lock<std::mutex> held(lock);
        while (!stopping) {
            // Cleared before the pass, not after it: a wake() that comes during the pass stays set
            // and ends the wait below at once.
            pending = false;
            held.unlock();
            try {
                // stopping is not looked at in this loop, so stop() waits until a pass handles
                // nothing or throws.
                while (runOnce() != 0) {
                }
            } catch (const std::exception& e) {
                // The database may be away for a moment; the next pass tries again.
                std::cerr << "tankrusch-portal: mail worker: " << e.what() << "\n";
            }
            held.lock();
            woken.wait_for(held, std::chrono::seconds(1), [this] { return stopping || pending; });
        }
    });
}

void MailWorker::stop() {
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    woken.notify_all();
    // Once joined the thread is no longer joinable, so the destructor can call stop() again after
    // an explicit one.
    if (thread.joinable()) thread.join();
}

void MailWorker::wake() {
    {
        std::lock_guard<std::mutex> held(lock);
        pending = true;
    }
    woken.notify_all();
}

}  // namespace tankrusch::portal
