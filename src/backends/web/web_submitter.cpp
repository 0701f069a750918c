// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_submitter.h"

#include "protocol/scramble.h"

namespace tankrusch {

// The transport posts to the page's own origin, so only the path of the endpoint counts.
WebSubmitter::WebSubmitter()
    : submission(transport, facts, PortalEndpoint{"http", "localhost", 80}, buildFieldKey(),
                 &courier) {}

}  // namespace tankrusch
