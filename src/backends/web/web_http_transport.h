// SPDX-License-Identifier: GPL-3.0-or-later
// The submission's HTTP client over the browser's fetch(): the same form to the same path as
// the desktop posts, to the portal the page came from. The browser sets the user agent itself
// (a page may not), so the form's agent is sent as no header; the body goes byte for byte.
//
// post() sleeps (Asyncify) until the answer is there. The page's other posts (the record
// courier's, which must not hold up the game) call Module.tankruschFetchAnswer themselves:
// (path, header, body bytes, reply limit, keepalive) to a promise of the answer in memory
// the caller frees, which answerOutcome() reads.
#pragma once

#include <string_view>

#include "platform/http_transport.h"

namespace tankrusch {

class WebHttpTransport final : public HttpTransport {
  public:
    WebHttpTransport();
    LoadResult load() override { return {}; }
    HttpOutcome post(const HttpEndpoint& endpoint, const HttpForm& form,
                     std::size_t replyLimit) override;

    // "status\nretry-after\nbody" of a response, "0\n\nwhy" when none came back.
    static HttpOutcome answerOutcome(std::string_view answer);
};

}  // namespace tankrusch
