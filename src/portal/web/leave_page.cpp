// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/leave_page.h"

#include "portal/web/form_fields.h"
#include "portal/web/login_form.h"

namespace tankrusch::portal::web {

// Deletes a player's account on a posted form, after four checks in order: the form's token, the
// two login fields, the "sure" box and the login itself. The first check that fails answers at
// once, so the removal is reached only with an account that has just logged in. Failures show the
// account page again with status 400, except that too many logins get the writer's own answer.
LeavePage::LeavePage(LeavePageServices services, const CsrfGuard& csrf, const PageWriter& writer)
    : services(services), csrf(csrf), writer(writer) {}

void LeavePage::leave(const HttpRequest& request, HttpResponse& response) const {
    std::string email = field(request, "email");
    // Blanks around a password may belong to it, so it is not trimmed as the address is.
    std::string secret = rawField(request, "password");
    // The account page again, with what was wrong beside the deletion's form.
    ctemplate::TemplateDictionary page("referrer");
    auto answer = [&](int status, std::string_view message) {
        showError(page, "LEAVE_ERROR", message);
        page.SetValue("CSRF", csrf.token(request, response));
        writer.write(response, "referrer.tpl", "Mitt konto", page, status);
    };
    if (!csrf.accepts(request)) return answer(400, staleFormText);
    // The login helpers write their errors into a dictionary; this form shows one message of its
    // own instead, so what they write here is never shown.
    ctemplate::TemplateDictionary unused("fields");
    if (showLoginFieldErrors(unused, email, secret)) {
        return answer(400, "Skriv din e-mailadress och ditt lösenord.");
    }
    if (field(request, "sure") != "ja") {
        return answer(400, "Kryssa i att kontot ska raderas för gott.");
    }
    FormLogin login = logIn(request, email, secret, services.logins, unused);
    if (login.step == LoginStep::tooMany) return writer.tooMany(response, login.retryAfter);
    if (login.step == LoginStep::refused) return answer(400, "Fel e-mailadress eller lösenord.");
    if (!services.removal.remove(login.account))
        return answer(400, "Fel e-mailadress eller lösenord.");
    response.note = "account " + std::to_string(login.account.id) + " deleted by its owner";
    writer.notice(response, "Ditt konto är raderat",
                  {"Din adress, ditt namn, ditt lösenord och dina poäng är raderade. Välkommen "
                   "tillbaka när du vill!"},
                  "Till topplistan", "/");
}

}  // namespace tankrusch::portal::web
