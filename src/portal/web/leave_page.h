// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving: a player deletes their own account from "Mitt konto" ("/konto/radera"), with the
// address and password again, through the login gate like every login (AccountRemoval says
// what goes).
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/account_removal.h"
#include "portal/service/login_gate.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

struct LeavePageServices {
    LoginGate& logins;
    AccountRemoval& removal;
};

class LeavePage {
  public:
    LeavePage(LeavePageServices services, const CsrfGuard& csrf, const PageWriter& writer);

    void leave(const HttpRequest& request, HttpResponse& response) const;

  private:
    LeavePageServices services;
    const CsrfGuard& csrf;
    const PageWriter& writer;
};

}  // namespace tankrusch::portal::web
