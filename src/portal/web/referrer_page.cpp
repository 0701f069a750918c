// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/referrer_page.h"

#include "portal/web/dates.h"
#include "portal/web/decision_lines.h"
#include "portal/web/form_fields.h"
#include "portal/web/login_form.h"
#include "portal/web/score_states.h"

namespace tankrusch::portal::web {
namespace {

// Runs the account page: form shows it empty, and change handles the posted form, either saving
// the friend or listing the player's scores. A post passes the CSRF check, the field checks and
// the login in that order, and only then is account data read or changed. Until the login has
// succeeded, a failure either shows the form again with its errors or, for too many attempts, ends
// in the 429 page.
const char title[] = "Mitt konto";

}  // namespace

ReferrerPage::ReferrerPage(ReferrerPageServices services, const CsrfGuard& csrf,
                           const PageWriter& writer)
    : services(services), csrf(csrf), writer(writer) {}

void ReferrerPage::form(const HttpRequest& request, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("referrer");
    page.SetValue("CSRF", csrf.token(request, response));
    writer.write(response, "referrer.tpl", title, page);
}

void ReferrerPage::change(const HttpRequest& request, HttpResponse& response) const {
    std::string email = field(request, "email");
    std::string secret = rawField(request, "password");
    std::string referrer = field(request, "referrer");
    // Any non-empty "visa" value selects the listing; the friend field is then neither checked nor
    // saved.
    const bool onlyShow = !field(request, "visa").empty();
    ctemplate::TemplateDictionary page("referrer");
    page.SetValue("EMAIL", echo(email));
    page.SetValue("REFERRER", echo(referrer));
    // Each redisplay of the form goes through here, so that it carries a token for the next post.
    // The token is fetched before write because it also takes the response.
    auto answer = [&](int status) {
        page.SetValue("CSRF", csrf.token(request, response));
        writer.write(response, "referrer.tpl", title, page, status);
    };
    if (!csrf.accepts(request)) {
        showError(page, "FORM_ERROR", staleFormText);
        return answer(400);
    }
    // Both checks run before answering, so one reply can mark errors in the login fields and in
    // the friend field together. With any of them wrong, logIn is not reached.
    bool wrong = showLoginFieldErrors(page, email, secret);
    if (!onlyShow && checkReferrer(referrer, email) != AccountProblem::none) {
        showError(page, "REFERRER_ERROR", problemText(AccountProblem::badReferrer));
        wrong = true;
    }
    if (wrong) return answer(400);

    FormLogin login = logIn(request, email, secret, services.logins, page);
    if (login.step == LoginStep::tooMany) return writer.tooMany(response, login.retryAfter);
    if (login.step == LoginStep::refused) return answer(400);
    // Placed ahead of the hold check, so players can still see their results while the winners are
    // being chosen.
    if (onlyShow) {
        showScores(page, login.account.id);
        return answer(200);
    }
    if (services.results.referrerHeld(login.account.id)) {
        showError(page, "FORM_ERROR",
                  "Tävlingen är slut och vinnarna utses nu, med den vän du har angett. Du kan "
                  "byta vän igen när vinnarna är utsedda.");
        return answer(409);
    }
    // The service can refuse a friend that passed the check above. The wording is the same in both
    // cases, so the player cannot tell which check refused it.
    if (services.accounts.setReferrer(login.account.id, referrer) != AccountProblem::none) {
        showError(page, "REFERRER_ERROR", problemText(AccountProblem::badReferrer));
        return answer(400);
    }
    // An empty friend field is a valid post: it removes the friend, and the confirmation says so.
    std::string done = referrer.empty()
                           ? std::string("Du har inte längre någon vän angiven som tipsade dig.")
                           : "Vi har sparat " + referrer +
                                 " som vännen som tipsade dig om spelet. Vinner du, vinner din "
                                 "vän också ett pris.";
    std::vector<std::string> paragraphs{done};
    addDecisionLines(paragraphs, scoreDecisions(services.database, login.account.id));
    writer.notice(response, "Sparat", paragraphs, "Till topplistan", "/");
}

void ReferrerPage::showScores(ctemplate::TemplateDictionary& page, long long accountId) const {
    std::vector<ScoreEntry> scores = services.scores.listOfAccount(accountId);
    auto* shown = page.AddSectionDictionary("SCORES");
    // NO_SCORES is shown inside SCORES and the TABLE section is never added, so no empty table
    // appears.
    if (scores.empty()) return shown->ShowSection("NO_SCORES");
    auto* table = shown->AddSectionDictionary("TABLE");
    for (const ScoreEntry& entry : scores) {
        auto* row = table->AddSectionDictionary("SCORE");
        row->SetValue("POINTS", std::to_string(entry.facts.score));
        row->SetValue("DATE", isoDate(entry.submittedAt));
        row->SetValue("STATE", scoreStateText(entry));
    }
}

}  // namespace tankrusch::portal::web
