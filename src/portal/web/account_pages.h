// SPDX-License-Identifier: GPL-3.0-or-later
// The account pages: sign-up ("/reg3.htm"), the page for an account the game did not know
// ("/reg2.htm", which sends the confirmation mail again), the forgotten password
// ("/getpass.htm") and the targets of the mail links ("/confirm", "/reset").
//
// No answer tells whether an address has an account: signing up with a taken address and
// asking for a mail for an unknown one look exactly like the successful cases.
#pragma once

#include <httplib.h>

#include <functional>
#include <string>

#include "portal/service/services.h"
#include "portal/web/csrf_guard.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

class AccountPages {
  public:
    AccountPages(Services& services, const CsrfGuard& csrf, const PageWriter& writer);

    void signUpForm(const httplib::Request& request, httplib::Response& response) const;
    void signUp(const httplib::Request& request, httplib::Response& response) const;
    void unknownForm(const httplib::Request& request, httplib::Response& response) const;
    void resendConfirmation(const httplib::Request& request, httplib::Response& response) const;
    void forgotForm(const httplib::Request& request, httplib::Response& response) const;
    void requestReset(const httplib::Request& request, httplib::Response& response) const;
    void confirmForm(const httplib::Request& request, httplib::Response& response) const;
    void confirm(const httplib::Request& request, httplib::Response& response) const;
    void resetForm(const httplib::Request& request, httplib::Response& response) const;
    void reset(const httplib::Request& request, httplib::Response& response) const;

  private:
    // Puts the visitor's token into a form page.
    void protect(ctemplate::TemplateDictionary& page, const httplib::Request& request,
                 httplib::Response& response) const;
    // A form of one address that asks for a mail: `send` has it sent when the address has
    // an account that may get it; `sentText` is the answer's words after the address.
    void mailRequest(const httplib::Request& request, httplib::Response& response,
                     const char* templateName, const char* title,
                     const std::function<MailAnswer(const std::string&)>& send,
                     const char* sentText) const;

    Services& services;
    const CsrfGuard& csrf;
    const PageWriter& writer;
};

}  // namespace tankrusch::portal::web
