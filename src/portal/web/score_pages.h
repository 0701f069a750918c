// SPDX-License-Identifier: GPL-3.0-or-later
// The competition's best-score list: the page "/" and its JSON twin "/api/scores" for other
// sites. Both show the competition running now unless `?competition=ID` names another.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/competitions.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

class ScorePages {
  public:
    ScorePages(CompetitionService& competitions, WallClock& clock, const PageWriter& writer);

    void list(const HttpRequest& request, HttpResponse& response) const;
    void json(const HttpRequest& request, HttpResponse& response) const;

  private:
    // The competition asked for; nothing when the request names none that exists.
    std::optional<Competition> chosen(const HttpRequest& request, bool& unknown) const;

    CompetitionService& competitions;
    WallClock& clock;
    const PageWriter& writer;
};

// How many entries a list shows.
inline constexpr int listLength = 100;

}  // namespace tankrusch::portal::web
