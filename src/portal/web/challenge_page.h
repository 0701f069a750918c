// SPDX-License-Identifier: GPL-3.0-or-later
// "Utmana dina vänner" ("/index2.htm"): a player logs in with the game's account and sends
// a friend a mail with the player's best score of the running competition and a link to
// the game. Logins and challenges are limited per account and per address.
#pragma once

#include <httplib.h>

#include "portal/service/services.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

class ChallengePage {
  public:
    ChallengePage(Services& services, const CsrfGuard& csrf, const PageWriter& writer);

    void form(const httplib::Request& request, httplib::Response& response) const;
    void send(const httplib::Request& request, httplib::Response& response) const;

  private:
    Services& services;
    const CsrfGuard& csrf;
    const PageWriter& writer;
};

// Challenges one account may send in an hour.
inline const RateRule challengesPerAccount{"challenge-account", 10, 3600};

}  // namespace tankrusch::portal::web
