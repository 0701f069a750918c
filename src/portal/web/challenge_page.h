// SPDX-License-Identifier: GPL-3.0-or-later
// "Utmana dina vänner" ("/index2.htm"): a player logs in with the game's account and sends
// a friend a mail with the player's best score of the running competition and a link to
// the game. Logins and challenges are limited per account and per address.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/services.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

// What the challenge form reaches of the portal's services.
struct ChallengePageServices {
    LoginGate& logins;
    CompetitionService& competitions;
    RateLimiter& limits;
    MailLimits& mailLimits;
    Mailer& mailer;
    const PortalSettings& settings;
};

class ChallengePage {
  public:
    ChallengePage(ChallengePageServices services, const CsrfGuard& csrf, const PageWriter& writer);

    void form(const HttpRequest& request, HttpResponse& response) const;
    void send(const HttpRequest& request, HttpResponse& response) const;

  private:
    ChallengePageServices services;
    const CsrfGuard& csrf;
    const PageWriter& writer;
};

// Challenges one account may send in an hour.
inline const RateRule challengesPerAccount{"challenge-account", 10, 3600};

}  // namespace tankrusch::portal::web
