// SPDX-License-Identifier: GPL-3.0-or-later
// "Mitt konto" ("/konto.htm"): a player logs in with the game's account and names, changes or
// removes the friend who recommended the game, by that friend's e-mail address (the
// competition rules give a winner's friend a prize too). While a competition the player
// scored in has ended and its winners are being chosen, the friend stays as it is.
//
// The answer never tells whether the friend's address has an account of its own. With "Visa
// mina resultat" the player sees where each of their scores stands instead, and nothing is
// changed.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/services.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

// What the account page reaches of the portal's services.
struct ReferrerPageServices {
    AccountService& accounts;
    CompetitionResults& results;
    LoginGate& logins;
    ScoreService& scores;
    Database& database;  // the operators' decisions on the player's scores
};

class ReferrerPage {
  public:
    ReferrerPage(ReferrerPageServices services, const CsrfGuard& csrf, const PageWriter& writer);

    void form(const HttpRequest& request, HttpResponse& response) const;
    void change(const HttpRequest& request, HttpResponse& response) const;

  private:
    // The player's scores and their states on the page.
    void showScores(ctemplate::TemplateDictionary& page, long long accountId) const;

    ReferrerPageServices services;
    const CsrfGuard& csrf;
    const PageWriter& writer;
};

}  // namespace tankrusch::portal::web
