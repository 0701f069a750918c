// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/login_form.h"

#include "portal/service/network_address.h"
#include "portal/service/text.h"
#include "portal/web/form_fields.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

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
                AccountService& accounts, RateLimiter& limits, const PortalSettings& settings,
                ctemplate::TemplateDictionary& page) {
    if (!limits.allow(settings.loginsPerAddress, limitSubject(request.clientAddress)) ||
        !limits.allow(settings.loginsPerAccount, foldCase(email))) {
        return {LoginStep::tooMany, {}};
    }
    Login login = accounts.login(email, password);
    if (login.result != LoginResult::ok) {
        showError(page, "PASSWORD_ERROR", "Fel e-mailadress eller lösenord.");
        return {LoginStep::refused, {}};
    }
    return {LoginStep::ok, login.account};
}

}  // namespace tankrusch::portal::web
