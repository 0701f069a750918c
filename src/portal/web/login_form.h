// SPDX-License-Identifier: GPL-3.0-or-later
// What the forms behind the game's password share: the "email" and "password" fields, and
// the login through the login limits (see LoginGate). Errors are shown beside
// the fields of the page being answered.
#pragma once

#include <ctemplate/template.h>

#include <string>

#include "portal/http/http_request.h"
#include "portal/service/accounts.h"
#include "portal/service/login_gate.h"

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
    Account account;           // set when step is ok
    long long retryAfter = 0;  // seconds, when tooMany
};

// Checks the password within the login limits.
FormLogin logIn(const HttpRequest& request, const std::string& email, const std::string& password,
                LoginGate& logins, ctemplate::TemplateDictionary& page);

}  // namespace tankrusch::portal::web
