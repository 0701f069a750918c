// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/score_pages.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "portal/service/videos.h"
#include "portal/web/dates.h"
#include "portal/web/marked_text.h"

namespace tankrusch::portal::web {
namespace {

// The last day of a period whose end is exclusive.
std::string lastDay(const Competition& competition) {
    // For an end at 00:00 on 1 June, one less falls on 31 May, the last day a score could count.
    // Without the subtraction the page would name a day on which the competition is already over.
    return isoDate(competition.endsAt - 1);
}

void sendJson(HttpResponse& response, const nlohmann::json& value, int status) {
    response.status = status;
    setSiteHeaders(response);
    // Public data without credentials: any site may read it.
    response.setHeader("Access-Control-Allow-Origin", "*");
    response.setContent(value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json; charset=utf-8");
}

}  // namespace

ScorePages::ScorePages(CompetitionService& competitions, CompetitionResults& results,
                       WallClock& clock, const PageWriter& writer, PageCache& cache)
    : competitions(competitions), results(results), clock(clock), writer(writer), cache(cache) {}

namespace {

// What the answer depends on besides the data: the path and the competition asked for.
std::string cacheKey(const HttpRequest& request) {
    // Other query parameters are left out of the key, so addresses differing only in those share
    // an entry. If makeList or makeJson starts reading another parameter, it must be added here,
    // or one visitor's variant could be served to another. A present but empty "competition" gets
    // a key of its own, because chosen treats it as unknown and not as the current one.
    if (!request.hasParam("competition")) return request.path;
    return request.path + "?competition=" + request.param("competition");
}

}  // namespace

void ScorePages::list(const HttpRequest& request, HttpResponse& response) const {
    cache.serve(cacheKey(request), request, response,
                [this](const HttpRequest& asked, HttpResponse& made) { makeList(asked, made); });
}

void ScorePages::json(const HttpRequest& request, HttpResponse& response) const {
    cache.serve(cacheKey(request), request, response,
                [this](const HttpRequest& asked, HttpResponse& made) { makeJson(asked, made); });
}

// Shows exactly one of three states. A closing time wins over the clock, so the winners appear as
// soon as the result is fixed. Otherwise the end decides: with endsAt 1000, a now of 999 still
// gives the day the competition ends, and 1000 gives "being chosen", since the end itself is
// outside the period.
void ScorePages::showResult(ctemplate::TemplateDictionary& shown, const Competition& competition,
                            long long now) const {
    if (competition.closedAt) {
        auto* winners = shown.AddSectionDictionary("WINNERS");
        for (const Winner& winner : results.winners(competition)) {
            auto* row = winners->AddSectionDictionary("WINNER");
            row->SetIntValue("RANK", winner.rank);
            row->SetValue("NAME", winner.displayName);
            row->SetValue("SCORE", std::to_string(winner.score));
        }
    } else if (now < competition.endsAt) {
        shown.SetValueAndShowSection("CHOSEN", lastDay(competition), "TO_BE_CHOSEN");
    } else {
        shown.AddSectionDictionary("BEING_CHOSEN");
    }
}

void ScorePages::showNext(ctemplate::TemplateDictionary& page) const {
    // The invitation to register a score is only for a competition that can still be entered.
    if (competitions.running()) {
        page.ShowSection("INVITATION");
        return;
    }
    // Asked only when nothing is running, so a running competition hides the announcement of the
    // next one. With neither, NONE_PLANNED is shown and no invitation.
    std::optional<Competition> next = competitions.next();
    if (!next) {
        page.AddSectionDictionary("NONE_PLANNED");
        return;
    }
    auto* coming = page.AddSectionDictionary("NEXT");
    coming->SetValue("NAME", next->name);
    coming->SetValue("STARTS", isoDate(next->startsAt));
    page.ShowSection("INVITATION");
}

// An empty result has two meanings, which `unknown` separates: true when the request named a
// competition that does not exist, false when none was named and there is no current one. Callers
// need the flag to choose between their two answers.
std::optional<Competition> ScorePages::chosen(const HttpRequest& request, bool& unknown) const {
    unknown = false;
    if (!request.hasParam("competition")) return competitions.current();
    std::string text = request.param("competition");
    long long id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    std::optional<Competition> found;
    // The whole text must be a positive number: "12" is looked up, while "12abc" stops early, ""
    // and an overflowing number give an error, and "0" and "-3" fail the last test. All of these
    // end as unknown without a lookup.
    if (error == std::errc() && end == text.data() + text.size() && id > 0)
        found = competitions.find(id);
    unknown = !found;
    return found;
}

void ScorePages::makeList(const HttpRequest& request, HttpResponse& response) const {
    bool unknown = false;
    std::optional<Competition> competition = chosen(request, unknown);
    // Must be tested before `competition` is used: an empty value from here on means only that
    // there is no current competition, which still gets a normal page.
    if (unknown) {
        writer.notice(response, "Tävlingen finns inte", {"Det finns ingen tävling med det numret."},
                      "Till topplistan", "/", 404);
        return;
    }
    ctemplate::TemplateDictionary page("index");
    page.SetValue("DOWNLOAD_URL", writer.downloadUrl());
    // Escaped, character by character, as the marks are read.
    page.SetValue("JOIN", markedHtml(writer.siteText(SiteText::joinText)));
    std::vector<Competition> all = competitions.list();
    if (competition) {
        auto* shown = page.AddSectionDictionary("COMPETITION");
        shown->SetValue("NAME", competition->name);
        // To the minute: a player wants to know how long is left on the last day.
        shown->SetValue("STARTS", minuteTime(competition->startsAt));
        shown->SetValue("ENDS", minuteTime(competition->endsAt) + " UTC");
        // Read once and passed on to showResult, so the ENDED or RUNNING mark and the result text
        // cannot disagree when the end passes while the page is being made. Before startsAt
        // neither mark is added.
        long long now = clock.now();
        if (now >= competition->endsAt)
            shown->AddSectionDictionary("ENDED");
        else if (now >= competition->startsAt)
            shown->AddSectionDictionary("RUNNING");
        showResult(*shown, *competition, now);
        auto* list = page.AddSectionDictionary("LIST");
        std::vector<Standing> standings = competitions.standings(competition->id, listLength);
        for (const Standing& standing : standings) {
            auto* row = list->AddSectionDictionary("ROW");
            row->SetIntValue("RANK", standing.rank);
            row->SetValue("NAME", standing.displayName);
            row->SetValue("SCORE", std::to_string(standing.score));
            row->SetValue("DATE", isoDate(standing.submittedAt));
            row->AddSectionDictionary(standing.verified ? "VERIFIED" : "NOT_REPLAYED");
            // The link needs both a video and a high enough place, so a score that keeps its video
            // but drops below videoPlaces loses its link on the list.
            if (standing.hasVideo && standing.rank <= videoPlaces) {
                row->SetValueAndShowSection("SCORE_ID", std::to_string(standing.scoreId), "VIDEO");
            }
        }
        if (standings.empty()) list->AddSectionDictionary("EMPTY");
    } else {
        page.AddSectionDictionary("NO_COMPETITION");
    }
    showNext(page);
    // A single competition that is already shown above needs no list of others, but one that is
    // not shown does, or the visitor could not reach it. With two or more the list holds all of
    // them, including the one on display.
    if (all.size() > 1 || (all.size() == 1 && !competition)) {
        auto* others = page.AddSectionDictionary("OTHERS");
        for (const Competition& other : all) {
            auto* item = others->AddSectionDictionary("OTHER");
            item->SetValue("ID", std::to_string(other.id));
            item->SetValue("NAME", other.name);
            item->SetValue("STARTS", isoDate(other.startsAt));
            item->SetValue("ENDS", lastDay(other));
        }
    }
    // Both branches become a std::string, a temporary that lives until write returns, so the title
    // view stays valid during the call.
    writer.write(response, "index.tpl", competition ? competition->name : "Topplista", page);
}

void ScorePages::makeJson(const HttpRequest& request, HttpResponse& response) const {
    bool unknown = false;
    std::optional<Competition> competition = chosen(request, unknown);
    // Unlike the HTML page, having no competition at all is also a 404 here; only the error text
    // differs.
    if (!competition) {
        sendJson(response,
                 {{"error", unknown ? "no such competition" : "no competition has been held yet"}},
                 404);
        return;
    }
    // Starts as an array and not as null, so a competition without scores yields [] and readers
    // can loop over it unconditionally.
    nlohmann::json scores = nlohmann::json::array();
    for (const Standing& standing : competitions.standings(competition->id, listLength))
        scores.push_back({{"rank", standing.rank},
                          {"name", standing.displayName},
                          {"score", standing.score},
                          {"submitted", isoTime(standing.submittedAt)},
                          {"verified", standing.verified}});
    // The winners once the result is fixed; null before.
    nlohmann::json winners = nullptr, closed = nullptr;
    // Both values change together: before the result is fixed "closed" and "winners" are null,
    // afterwards a time and an array, which is empty if nobody won.
    if (competition->closedAt) {
        closed = isoTime(*competition->closedAt);
        winners = nlohmann::json::array();
        for (const Winner& winner : results.winners(*competition))
            winners.push_back(
                {{"rank", winner.rank}, {"name", winner.displayName}, {"score", winner.score}});
    }
    sendJson(response,
             {{"competition",
               {{"id", competition->id},
                {"name", competition->name},
                {"starts", isoTime(competition->startsAt)},
                {"ends", isoTime(competition->endsAt)},
                {"closed", closed}}},
              {"winners", winners},
              {"scores", scores}},
             200);
}

}  // namespace tankrusch::portal::web
