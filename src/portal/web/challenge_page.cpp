// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/challenge_page.h"

#include "portal/service/text.h"
#include "portal/web/form_fields.h"
#include "portal/web/login_form.h"

namespace tankrusch::portal::web {
namespace {

// Shows the challenge form and, when it is posted, mails a friend the player's best score. send
// checks in a fixed order: the token, the fields, the login, a score in the running competition,
// the account's limit and last the mail limits; the first that fails answers and ends it. The
// steps after the login need the account it gives. Errors in the form show it again with status
// 400, while limits answer through tooMany.
const char title[] = "Utmana dina vänner";

}  // namespace

ChallengePage::ChallengePage(ChallengePageServices services, const CsrfGuard& csrf,
                             const PageWriter& writer)
    : services(services), csrf(csrf), writer(writer) {}

void ChallengePage::form(const HttpRequest& request, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("challenge");
    page.SetValue("CSRF", csrf.token(request, response));
    writer.write(response, "challenge.tpl", title, page);
}

void ChallengePage::send(const HttpRequest& request, HttpResponse& response) const {
    std::string email = field(request, "email");
    std::string secret = rawField(request, "password");
    std::string friendAddress = field(request, "friend");
    ctemplate::TemplateDictionary page("challenge");
    // The two addresses are given back for another try; the password is not.
    page.SetValue("EMAIL", echo(email));
    page.SetValue("FRIEND", echo(friendAddress));

    // Writes the form with what page holds by then, so errors must be set before the call.
    auto answer = [&](int status) {
        page.SetValue("CSRF", csrf.token(request, response));
        writer.write(response, "challenge.tpl", title, page, status);
    };
    if (!csrf.accepts(request)) {
        showError(page, "FORM_ERROR", staleFormText);
        return answer(400);
    }
    // wrong is collected over the login fields and the friend's address, so that errors in both
    // show at once.
    bool wrong = showLoginFieldErrors(page, email, secret);
    if (checkEmail(friendAddress) != AccountProblem::none) {
        showError(page, "FRIEND_ERROR", problemText(AccountProblem::badEmail));
        wrong = true;
    } else if (foldCase(friendAddress) == foldCase(email)) {
        showError(page, "FRIEND_ERROR", "Skriv din väns adress, inte din egen.");
        wrong = true;
    }
    if (wrong) return answer(400);

    FormLogin login = logIn(request, email, secret, services.logins, page);
    if (login.step == LoginStep::tooMany) return writer.tooMany(response, login.retryAfter);
    if (login.step == LoginStep::refused) return answer(400);
    std::optional<Competition> competition = services.competitions.current();
    std::optional<long long> best;
    if (competition) best = services.competitions.bestScore(competition->id, login.account.id);
    // best is empty both without a running competition and for a player without a score in it. A
    // best of 0 is still a value and passes.
    if (!best) {
        showError(page, "FORM_ERROR",
                  "Du har ingen poäng i topplistan än. Spela och registrera din high-score "
                  "först, så har du något att utmana med.");
        return answer(400);
    }
    // Counted per account, 10 in 3600 seconds, and asked only after the login and the score check,
    // so that a form refused above does not use up the allowance.
    if (!services.limits.allow(challengesPerAccount, std::to_string(login.account.id))) {
        return writer.tooMany(response, services.limits.secondsLeft(challengesPerAccount));
    }
    MailPermit permit =
        services.mailLimits.permit(request.clientAddress, friendAddress, MailKind::other);
    if (permit == MailPermit::refuse) {
        return writer.tooMany(response, services.mailLimits.retryAfter());
    }
    if (permit == MailPermit::send) {
        services.mailer.send(
            challengeMail(friendAddress, login.account.displayName, *best, writer.downloadUrl()));
    }
    writer.notice(response, "Utmaningen är skickad",
                  {"Vi har skickat din utmaning till " + friendAddress + ", med dina " +
                   std::to_string(*best) + " poäng. Lycka till!"},
                  "Utmana en vän till", "/index2.htm");
}

}  // namespace tankrusch::portal::web
