// SPDX-License-Identifier: GPL-3.0-or-later
// The real submitter: libcurl loaded at the first submission, the machine's own client facts,
// the score's exchange on a thread of its own while the caller's events go on (submitWhile),
// and the game records of accepted scores delivered in the background until the portal takes
// them (BackgroundCourier).
#pragma once

#include <memory>
#include <string>

#include "backends/curl/background_courier.h"
#include "backends/curl/curl_transport.h"
#include "platform/system_facts.h"
#include "protocol/client_facts.h"
#include "protocol/submission.h"
#include "protocol/submitter.h"

namespace tankrusch {

class PortalSubmitter final : public Submitter {
  public:
    explicit PortalSubmitter(PortalEndpoint endpoint, HttpTimeouts timeouts = {},
                             std::string library = CurlTransport::defaultLibrary,
                             const FieldKey& key = buildFieldKey());

    std::int32_t submit(HighScoreRecord& record) override;
    std::int32_t submitWhile(HighScoreRecord& record, const WaitWhile& wait) override;

    BackgroundCourier::Counts records() const { return courier.counts(); }

  private:
    // Destroyed last: the score's exchange may still hand it a record.
    BackgroundCourier courier;
    CurlTransport transport;
    HostSystemFacts system;
    ClientFacts facts{system};
    Submission submission;
};

// Talks to the portal of the build settings (scheme, host, port).
std::unique_ptr<Submitter> makePortalSubmitter();

}  // namespace tankrusch
