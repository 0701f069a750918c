// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_review.h"

#include <cstdio>

#include "portal/replay/game_video.h"
#include "portal/web/dates.h"
#include "portal/web/form_fields.h"
#include "portal/web/video_pages.h"

namespace tankrusch::portal::web {

namespace {

// Shows operators the scores that wait for a decision, the evidence for one score, its video, and
// takes the decision. list() leads to score(), which sets the figures from the game's record
// beside typical ones; video() serves the game, rendering it on first request and keeping the
// result; decide() passes the verdict to the review service. The handlers hold no state between
// requests: each one starts from the score id in the request, and those for one score share
// missing() as their 404 answer. The text helpers turn states and numbers into what the pages
// print.
std::string decimal(double value, int digits = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// A missing value becomes a dash, so it cannot be mistaken for 0 milliseconds.
std::string millis(const std::optional<long long>& value) {
    return value ? std::to_string(*value) : "–";
}

// Builds one row per figure, with the typical value beside the game's own. `typical` may be empty
// as a whole, and its reaction time may be missing on its own; both are shown as a dash.
void showFigures(ctemplate::TemplateDictionary& page, const RecordFigures& own,
                 const std::optional<RecordFigures>& typical) {
    struct Row {
        const char* name;
        std::string value;
        std::string usual;
    } rows[] = {
        {"Uppdateringar", std::to_string(own.updates),
         typical ? std::to_string(typical->updates) : ""},
        {"Speltid (s)", decimal(own.playSeconds), typical ? decimal(typical->playSeconds) : ""},
        {"Uppdateringar per sekund", decimal(own.updatesPerSecond),
         typical ? decimal(typical->updatesPerSecond) : ""},
        {"Tangentbyten per sekund", decimal(own.keyChangesPerSecond, 2),
         typical ? decimal(typical->keyChangesPerSecond, 2) : ""},
        {"Längsta stund utan tangent (s)", decimal(own.longestIdleSeconds),
         typical ? decimal(typical->longestIdleSeconds) : ""},
        {"Reaktionstid när bollen vänder (ms, median)", millis(own.reactionMillis),
         typical ? millis(typical->reactionMillis) : ""},
    };
    auto* figures = page.AddSectionDictionary("FIGURES");
    for (const Row& row : rows) {
        // The row sets its own NAME, which inside FIGURE hides the player's NAME set on the page.
        auto* line = figures->AddSectionDictionary("FIGURE");
        line->SetValue("NAME", row.name);
        line->SetValue("VALUE", row.value);
        // Without typical figures `usual` is an empty string in every row, so the dash is chosen
        // here.
        line->SetValue("TYPICAL", typical ? row.usual : "–");
    }
}

}  // namespace

// The switch has no default, which lets a compiler warn when a new state is left out. The return
// after it answers for a value outside the enum.
const char* scoreStateText(ScoreState state) {
    switch (state) {
        case ScoreState::listed:
            return "listad";
        case ScoreState::flagged:
            return "flaggad";
        case ScoreState::rejected:
            return "underkänd";
    }
    return "flaggad";
}

// `pending` and `running` share one text: to the operator both mean that no result exists yet.
const char* replayStateText(ReplayState state) {
    switch (state) {
        case ReplayState::none:
            return "ej uppspelad";
        case ReplayState::pending:
        case ReplayState::running:
            return "väntar på uppspelning";
        case ReplayState::verified:
            return "verifierad";
        case ReplayState::failed:
            return "uppspelningen stämde inte";
    }
    return "ej uppspelad";
}

AdminReview::AdminReview(ScoreReview& review, ScoreService& scores, RecordStore& records,
                         VideoStore& videos, const AdminWriter& writer)
    : review(review), scores(scores), records(records), videos(videos), writer(writer) {}

void AdminReview::list(const HttpRequest& request, HttpResponse& response,
                       const Account& op) const {
    ctemplate::TemplateDictionary page("admin_review");
    std::vector<ScoreEntry> waiting = review.waiting();
    for (const ScoreEntry& entry : waiting) {
        auto* row = page.AddSectionDictionary("SCORE");
        row->SetValue("ID", std::to_string(entry.id));
        row->SetValue("NAME", entry.displayName);
        row->SetValue("EMAIL", entry.email);
        row->SetValue("SCORE", std::to_string(entry.facts.score));
        row->SetValue("SUBMITTED", minuteTime(entry.submittedAt));
        row->SetValue("STATE", scoreStateText(entry.state));
        // A score can wait without any flag reasons; the state of its replay then tells why it has
        // no verdict.
        row->SetValue("REASONS", entry.flagReasons.empty() ? replayStateText(entry.replay.state)
                                                           : entry.flagReasons);
    }
    if (waiting.empty()) page.ShowSection("EMPTY");
    writer.write(request, response, op, "admin_review.tpl", "Granska poäng", page);
}

void AdminReview::missing(const HttpRequest& request, HttpResponse& response,
                          const Account& op) const {
    writer.done(request, response, op, "Poängen finns inte", "Det finns ingen sådan poäng.",
                "/admin/granska", 404);
}

// Puts together what a decision needs. Parts that may be absent, such as flag reasons, a replay's
// failure, the record and an earlier decision, have sections of their own that appear only when
// there is something to show.
void AdminReview::score(const HttpRequest& request, HttpResponse& response,
                        const Account& op) const {
    std::optional<long long> id = idParam(request, "score");
    std::optional<ScoreEntry> entry = id ? scores.find(*id) : std::nullopt;
    if (!entry) return missing(request, response, op);
    ctemplate::TemplateDictionary page("admin_score");
    page.SetValue("ID", std::to_string(entry->id));
    page.SetValue("NAME", entry->displayName);
    page.SetValue("EMAIL", entry->email);
    page.SetValue("SCORE", std::to_string(entry->facts.score));
    // The stored time is in milliseconds; dividing by 1000.0 keeps the fraction, so 83456 is shown
    // as 83.5.
    page.SetValue("PLAY_TIME", decimal(entry->facts.playTime / 1000.0));
    page.SetValue("SUBMITTED", minuteTime(entry->submittedAt));
    page.SetValue("ADDRESS", entry->facts.address);
    page.SetValue("STATE", scoreStateText(entry->state));
    page.SetValue("REPLAY", replayStateText(entry->replay.state));
    if (!entry->flagReasons.empty()) {
        page.SetValueAndShowSection("REASONS", entry->flagReasons, "FLAGGED");
    }
    if (!entry->replay.reason.empty()) {
        page.SetValueAndShowSection("REPLAY_REASON", entry->replay.reason, "REPLAY_FAILED");
    }
    // Figures exist only if the record can give them, and the video is offered under the same
    // condition. The typical figures are looked up only then, as they have nothing to stand beside
    // otherwise.
    std::optional<RecordFigures> figures = review.figures(*entry);
    if (figures) {
        page.ShowSection("VIDEO");
        showFigures(page, *figures, review.typical(*entry));
    } else {
        page.ShowSection("NO_RECORD");
    }
    // An earlier decision is shown with who made it and when, but the page is otherwise the same.
    if (std::optional<ScoreDecision> decision = review.decision(entry->id)) {
        auto* decided = page.AddSectionDictionary("DECIDED");
        decided->SetValue("DECISION", decision->approved ? "Godkänd" : "Underkänd");
        decided->SetValue("BY", decision->decidedBy);
        decided->SetValue("AT", minuteTime(decision->decidedAt));
        if (!decision->reason.empty())
            decided->SetValueAndShowSection("REASON", decision->reason, "REASON_GIVEN");
    }
    writer.write(request, response, op, "admin_score.tpl", "Granska poäng", page);
}

// Looks for a stored video first and renders one only if the store has no entry for the score. The
// first request therefore takes the time of the rendering, and later ones are served from the
// store.
void AdminReview::video(const HttpRequest& request, HttpResponse& response,
                        const Account& op) const {
    std::optional<long long> id = idParam(request, "score");
    if (!id) return missing(request, response, op);
    std::optional<long long> stored = videos.size(*id);
    if (!stored) {
        // Made once from the record and kept, as the best games' videos are, and of the same
        // span: the last minutes before the score.
        std::optional<std::string> record = records.find(*id);
        if (!record) return missing(request, response, op);
        std::string video;
        try {
            // The span is counted in frames, hence seconds times frames per second. A
            // std::runtime_error leaves `video` empty, and the empty result is stored below; other
            // exceptions pass on to the caller.
            video = renderGameVideo(*record, VideoSpan{videoSeconds * framesPerSecond, {}});
        } catch (const std::runtime_error&) {
        }
        videos.store(*id, video);  // empty: it cannot be made, and is not tried again
    }
    if (!serveVideo(videos, *id, request, response)) return missing(request, response, op);
    // Not public: the game of a score that may never be listed.
    response.setHeader("Cache-Control", "private, max-age=3600");
}

// Checks the form before it asks the service, so an unclear choice or a missing reason changes
// nothing. A reason is required for a rejection and optional for an approval, but it is passed on
// in both cases.
void AdminReview::decide(const HttpRequest& request, HttpResponse& response,
                         const Account& op) const {
    std::optional<long long> id = idParam(request, "score");
    std::string choice = field(request, "decision");
    std::string reason = echo(field(request, "reason"));
    // The choice must match one of the two words exactly. Anything else is refused, so that
    // `approve` being false below can only mean a rejection.
    if (!id || (choice != "approve" && choice != "reject")) {
        return writer.done(request, response, op, "Inget beslut",
                           "Välj att godkänna eller underkänna poängen.", "/admin/granska", 400);
    }
    std::string back = "/admin/granska/spel?score=" + std::to_string(*id);
    bool approve = choice == "approve";
    if (!approve && reason.empty()) {
        return writer.done(request, response, op, "Inget beslut",
                           "Skriv varför poängen underkänns: spelaren får se det.", back, 400);
    }
    // A false result is answered as a score that does not exist. The note and the confirmation
    // follow only after the service has accepted the decision.
    if (!review.decide(op, *id, approve, reason)) return missing(request, response, op);
    response.note = "score " + std::to_string(*id) + (approve ? " approved" : " rejected");
    writer.done(request, response, op, approve ? "Poängen är godkänd" : "Poängen är underkänd",
                approve ? "Poängen visas nu på topplistan."
                        : "Poängen visas inte på topplistan. Spelaren ser skälet under Mitt konto.",
                "/admin/granska");
}

}  // namespace tankrusch::portal::web
