// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox and the portal's health on the operators' pages ("/admin/drift"): the database,
// the hash queue of this process, the replays and the mails waiting, and the mails that
// could not be sent with why.
#pragma once

#include "portal/http/hash_queue.h"
#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/mailer.h"
#include "portal/web/admin_writer.h"

namespace tankrusch::portal::web {

class AdminHealth {
  public:
    // No queue: routes used without a server.
    AdminHealth(Database& database, Outbox& outbox, const HashQueue* hashes,
                const AdminWriter& writer);

    void page(const HttpRequest& request, HttpResponse& response, const Account& op) const;

  private:
    Database& database;
    Outbox& outbox;
    const HashQueue* hashes;
    const AdminWriter& writer;
};

}  // namespace tankrusch::portal::web
