// SPDX-License-Identifier: GPL-3.0-or-later
// What the forms behind the game's password share: the "email" and "password" fields, the
// login limits per address and per account, and the login itself. Errors are shown beside
// the fields of the page being answered.
#pragma once

#include <ctemplate/template.h>

#include <string>

#include "portal/http/http_request.h"
#include "portal/service/accounts.h"
#include "portal/service/rate_limiter.h"
#include "portal/service/services.h"

namespace tankrusch::portal::web {

// Shows what is wrong with the address and password typed; true when anything is.
bool showLoginFieldErrors(ctemplate::TemplateDictionary& page, const std::string& email,
                          const std::string& password);

enum class LoginStep {
    ok,
    refused,  // a wrong address or password, shown beside the password field
    tooMany,  // over a login limit: the caller answers 429
};

struct FormLogin {
    LoginStep step = LoginStep::refused;
    Account account;  // set when step is ok
};

// Counts the attempt against the limits, then checks the password.
FormLogin logIn(const HttpRequest& request, const std::string& email, const std::string& password,
                AccountService& accounts, RateLimiter& limits, const PortalSettings& settings,
                ctemplate::TemplateDictionary& page);

}  // namespace tankrusch::portal::web
