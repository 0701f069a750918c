// SPDX-License-Identifier: GPL-3.0-or-later
// The account pages: sign-up ("/reg3.htm"), the page for an account the game did not know
// ("/reg2.htm", which sends the confirmation mail again), the forgotten password
// ("/getpass.htm") and the targets of the mail links ("/confirm", "/reset").
//
// No answer tells whether an address has an account: signing up with a taken address and
// asking for a mail for an unknown one look exactly like the successful cases.
#pragma once

#include <functional>
#include <string>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/services.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

// What the account pages reach of the portal's services.
struct AccountPagesServices {
    Registration& registration;
    AccountService& accounts;  // for the rules of a new password
    const PortalSettings& settings;
};

class AccountPages {
  public:
    AccountPages(AccountPagesServices services, const CsrfGuard& csrf, const PageWriter& writer);

    void signUpForm(const HttpRequest& request, HttpResponse& response) const;
    void signUp(const HttpRequest& request, HttpResponse& response) const;
    void unknownForm(const HttpRequest& request, HttpResponse& response) const;
    void resendConfirmation(const HttpRequest& request, HttpResponse& response) const;
    void forgotForm(const HttpRequest& request, HttpResponse& response) const;
    void requestReset(const HttpRequest& request, HttpResponse& response) const;
    void confirmForm(const HttpRequest& request, HttpResponse& response) const;
    void confirm(const HttpRequest& request, HttpResponse& response) const;
    void resetForm(const HttpRequest& request, HttpResponse& response) const;
    void reset(const HttpRequest& request, HttpResponse& response) const;

  private:
    // Puts the visitor's token into a form page.
    void protect(ctemplate::TemplateDictionary& page, const HttpRequest& request,
                 HttpResponse& response) const;
    // A form of one address that asks for a mail: `send` has it sent when the address has
    // an account that may get it; `sentText` is the answer's words after the address.
    void mailRequest(const HttpRequest& request, HttpResponse& response, const char* templateName,
                     const char* title, const std::function<MailAnswer(const std::string&)>& send,
                     const char* sentText) const;

    AccountPagesServices services;
    const CsrfGuard& csrf;
    const PageWriter& writer;
};

}  // namespace tankrusch::portal::web
