// SPDX-License-Identifier: GPL-3.0-or-later
// RecordOutbox: where the submission leaves the game record of a score the portal accepted,
// to be delivered from there (RecordCourier, or the curl backend's courier thread around one).
#pragma once

#include <cstddef>

#include "platform/http_transport.h"

namespace tankrusch {

// One record request: where it goes and what is posted.
struct RecordDelivery {
    HttpEndpoint endpoint;
    HttpForm form;
    std::size_t replyLimit = 0;
};

class RecordOutbox {
  public:
    virtual ~RecordOutbox() = default;
    // Takes the request; it returns at once, whatever becomes of it.
    virtual void send(RecordDelivery delivery) = 0;
};

}  // namespace tankrusch
