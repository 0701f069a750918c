// SPDX-License-Identifier: GPL-3.0-or-later
// The accounts on the operators' pages: finding them by address or name
// ("/admin/konton?q=TEXT"), one account ("/admin/konto?id=ID") and what an operator does to
// it: disable or enable it, mail its confirmation link again or a link to a new password,
// and delete it (AccountRemoval).
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/account_removal.h"
#include "portal/service/audit_log.h"
#include "portal/service/registration.h"
#include "portal/web/admin_writer.h"

namespace tankrusch::portal::web {

struct AdminAccountsServices {
    AccountService& accounts;
    Registration& registration;
    AccountRemoval& removal;
    AuditLog& audit;
};

class AdminAccounts {
  public:
    AdminAccounts(AdminAccountsServices services, const AdminWriter& writer);

    void find(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void show(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void disable(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void enable(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void resendConfirmation(const HttpRequest& request, HttpResponse& response,
                            const Account& op) const;
    void sendReset(const HttpRequest& request, HttpResponse& response, const Account& op) const;
    void remove(const HttpRequest& request, HttpResponse& response, const Account& op) const;

  private:
    // The account the request's "id" names; answers 404 and gives nothing without one.
    std::optional<Account> named(const HttpRequest& request, HttpResponse& response,
                                 const Account& op) const;
    void setDisabled(const HttpRequest& request, HttpResponse& response, const Account& op,
                     bool disabled) const;

    AdminAccountsServices services;
    const AdminWriter& writer;
};

}  // namespace tankrusch::portal::web
