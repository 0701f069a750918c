// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/curl/portal_submitter.h"

#include "build_config.h"

namespace tankrusch {

// Joins the libcurl transport and the machine's facts into one submission, to which submit()
// forwards each record; the class declares that member last, so both are constructed before it
// receives them.
PortalSubmitter::PortalSubmitter(PortalEndpoint endpoint, HttpTimeouts timeouts,
                                 std::string library, const FieldKey& key)
    : transport(timeouts, std::move(library)),
      submission(transport, facts, std::move(endpoint), key) {}

std::int32_t PortalSubmitter::submit(HighScoreRecord& record) {
    return submission.submit(record);
}

std::unique_ptr<Submitter> makePortalSubmitter() {
    // Timeouts, library name and field key stay at the constructor's defaults.
    return std::make_unique<PortalSubmitter>(
        PortalEndpoint{build::portalScheme, build::portalHost, build::portalPort});
}

}  // namespace tankrusch
