// SPDX-License-Identifier: GPL-3.0-or-later
// The competition's best-score list: the page "/" and its JSON twin "/api/scores" for other
// sites. Both show the competition running now unless `?competition=ID` names another; a
// closed competition's winners come first.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/competition_results.h"
#include "portal/service/competitions.h"
#include "portal/web/page_cache.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

class ScorePages {
  public:
    ScorePages(CompetitionService& competitions, CompetitionResults& results, WallClock& clock,
               const PageWriter& writer, PageCache& cache);

    // Both answer from the cache's copy while the list is unchanged.
    void list(const HttpRequest& request, HttpResponse& response) const;
    void json(const HttpRequest& request, HttpResponse& response) const;

  private:
    void makeList(const HttpRequest& request, HttpResponse& response) const;
    void makeJson(const HttpRequest& request, HttpResponse& response) const;

    // The competition asked for; nothing when the request names none that exists.
    std::optional<Competition> chosen(const HttpRequest& request, bool& unknown) const;
    // What the page says of the competition's result: its winners, or when they are chosen.
    void showResult(ctemplate::TemplateDictionary& shown, const Competition& competition,
                    long long now) const;
    // When no competition runs: when the next one starts, or that none is planned; and the
    // invitation to take part while one runs or is planned.
    void showNext(ctemplate::TemplateDictionary& page) const;

    CompetitionService& competitions;
    CompetitionResults& results;
    WallClock& clock;
    const PageWriter& writer;
    PageCache& cache;
};

// How many entries a list shows.
inline constexpr int listLength = 100;

}  // namespace tankrusch::portal::web
