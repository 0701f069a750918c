// SPDX-License-Identifier: GPL-3.0-or-later
// "/healthz" for the load balancer and systemd: 200 when the database answers, the hash
// queue has room and the connections are not near their limit (nine tenths), else 503 with
// Retry-After and the reason. Answered on the server's own
// threads, so it never waits behind a hash.
#pragma once

#include "portal/http/connection_slots.h"
#include "portal/http/hash_queue.h"
#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

inline constexpr char healthPath[] = "/healthz";

class HealthCheck {
  public:
    // No queue: only the database is asked (routes used without a server).
    HealthCheck(Database& database, const HashQueue* hashes) : database(database), hashes(hashes) {}

    void answer(const HttpRequest& request, HttpResponse& response) const;
    void watch(const ConnectionSlots& slots) { connections = &slots; }

  private:
    Database& database;
    const HashQueue* hashes;
    const ConnectionSlots* connections = nullptr;
};

}  // namespace tankrusch::portal
