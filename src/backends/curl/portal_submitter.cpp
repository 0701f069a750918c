// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/curl/portal_submitter.h"

#include <atomic>
#include <thread>

#include "build_config.h"

namespace tankrusch {

// Sends a score through one Submission, on the calling thread or on a temporary one while the
// caller's wait function runs. The courier copies the library name first, since the transport,
// initialised after it, moves the string away.
PortalSubmitter::PortalSubmitter(PortalEndpoint endpoint, HttpTimeouts timeouts,
                                 std::string library, const FieldKey& key)
    : courier(timeouts, library),
      transport(timeouts, std::move(library)),
      submission(transport, facts, std::move(endpoint), key, &courier) {}

std::int32_t PortalSubmitter::submit(HighScoreRecord& record) {
    return submission.submit(record);
}

std::int32_t PortalSubmitter::submitWhile(HighScoreRecord& record, const WaitWhile& wait) {
    // Calling an empty wait would throw, so the exchange then blocks the caller instead.
    if (!wait) return submit(record);
    // The exchange works on a copy; the caller's record changes only once it has ended, on
    // the caller's thread.
    HighScoreRecord working = record;
    std::int32_t result = 0;
    std::atomic<bool> done = false;
    std::thread exchange([&] {
        result = submission.submit(working);
        done = true;
    });
    wait([&done] { return !done.load(); });
    // Even if wait returns before done is set, the join ensures the thread has finished writing
    // result and working before they are read.
    exchange.join();
    record = std::move(working);
    return result;
}

std::unique_ptr<Submitter> makePortalSubmitter() {
    return std::make_unique<PortalSubmitter>(
        PortalEndpoint{build::portalScheme, build::portalHost, build::portalPort});
}

}  // namespace tankrusch
