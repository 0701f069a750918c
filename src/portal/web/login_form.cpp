// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/login_form.h"

#include "portal/web/form_fields.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

// Checks the typed address and password, then tries the login through the gate, leaving errors on
// the caller's page. logIn() does not repeat the field checks, so showLoginFieldErrors() has to
// come first and return false.
bool showLoginFieldErrors(ctemplate::TemplateDictionary& page, const std::string& email,
                          const std::string& password) {
    bool wrong = false;
    if (checkEmail(email) != AccountProblem::none) {
        showError(page, "EMAIL_ERROR", problemText(AccountProblem::badEmail));
        wrong = true;
    }
    if (password.empty()) {
        showError(page, "PASSWORD_ERROR", "Skriv ditt lösenord.");
        wrong = true;
    }
    return wrong;
}

FormLogin logIn(const HttpRequest& request, const std::string& email, const std::string& password,
                LoginGate& logins, ctemplate::TemplateDictionary& page) {
    GatedLogin gated = logins.login(email, password, request.clientAddress);
    // Nothing is put on the page here, since the caller answers with 429 instead of the form.
    if (gated.refused) return {LoginStep::tooMany, {}, gated.retryAfter};
    if (gated.login.result != LoginResult::ok) {
        // One text for each failed result, so it does not tell which of the two was wrong.
        showError(page, "PASSWORD_ERROR", "Fel e-mailadress eller lösenord.");
        return {LoginStep::refused, {}, 0};
    }
    return {LoginStep::ok, gated.login.account, 0};
}

}  // namespace tankrusch::portal::web
