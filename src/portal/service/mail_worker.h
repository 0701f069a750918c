// SPDX-License-Identifier: GPL-3.0-or-later
// The mail worker: a thread of `serve` that empties the outbox, off the request path.
//
// Each pass writes the requested mails (the writer may find there is nothing to send: no
// such account, confirmed already) and, with a relay, hands every due mail to it. A mail
// the relay refuses is tried again later, ever less often, up to `attempts` times; it then
// stays in the outbox with the reason for the operator. Several portal processes on one
// database each run a worker; an entry is claimed before it is handled, so it goes out once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "portal/service/mailer.h"

namespace tankrusch::portal {

class MailWorker {
  public:
    // Writes the mail a request asks for; nothing when there is none to send.
    using Writer = std::function<std::optional<Mail>(MailRequest, const std::string& address)>;
    static constexpr long long attempts = 8;

    // Without a relay mails are only written, and stay in the outbox.
    MailWorker(Outbox& outbox, Writer writer, Relay* relay, WallClock& clock);
    ~MailWorker();

    // Handles what is due now; how many entries it handled.
    std::size_t runOnce();
    // A thread that runs a pass at once when woken, else every second.
    void start();
    void stop();
    void wake();

  private:
    void handle(const OutboxEntry& entry);

    Outbox& outbox;
    Writer writer;
    Relay* relay;
    WallClock& clock;
    std::mutex lock;
    std::condition_variable woken;
    bool stopping = false;
    bool pending = false;
    std::thread thread;
};

// Seconds until the next attempt after `failures` failed ones: 1 minute, doubling, at most
// 4 hours.
long long retryDelay(long long failures);

}  // namespace tankrusch::portal
