// SPDX-License-Identifier: GPL-3.0-or-later
// The submission's HTTP client over the browser's fetch(): the same form to the same path as
// the desktop posts, to the portal the page came from. The browser sets the user agent itself
// (a page may not), so the form's agent is sent as no header; the body goes byte for byte.
#pragma once

#include "platform/http_transport.h"

namespace tankrusch {

class WebHttpTransport final : public HttpTransport {
  public:
    LoadResult load() override { return {}; }
    HttpOutcome post(const HttpEndpoint& endpoint, const HttpForm& form,
                     std::size_t replyLimit) override;
};

}  // namespace tankrusch
