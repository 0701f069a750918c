// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_home.h"

#include "portal/web/dates.h"
#include "portal/web/form_fields.h"
#include "portal/web/login_form.h"

namespace tankrusch::portal::web {

// Lets operators in and out and shows them their first page and the audit log. login() runs its
// checks in a fixed order: the form's token, the two fields, the login gate, the operator flag
// and, where required, the second factor. A check that fails answers at once, and access.start()
// comes after the last one. login() and logout() both end in redirect(), whose 303 makes the
// browser fetch the new page with GET instead of posting again.
void redirect(HttpResponse& response, const std::string& path) {
    response.status = 303;
    setSiteHeaders(response);
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("Location", path);
}

AdminHome::AdminHome(LoginGate& logins, SecondFactor& second, RateLimiter& limits, AuditLog& audit,
                     const AdminAccess& access, const AdminWriter& writer)
    : logins(logins),
      second(second),
      limits(limits),
      audit(audit),
      access(access),
      writer(writer) {}

// Someone already logged in as an operator is sent on to "/admin" instead of seeing the form.
void AdminHome::loginForm(const HttpRequest& request, HttpResponse& response) const {
    if (access.operatorOf(request)) return redirect(response, "/admin");
    ctemplate::TemplateDictionary page("admin_login");
    page.SetValue("CSRF", writer.guard().token(request, response));
    writer.site().write(response, "admin_login.tpl", "Arrangör", page);
}

void AdminHome::login(const HttpRequest& request, HttpResponse& response) const {
    std::string email = field(request, "email");
    std::string secret = rawField(request, "password");
    ctemplate::TemplateDictionary page("admin_login");
    page.SetValue("EMAIL", echo(email));
    // Captures the page by reference, so errors added after this point are in the answer. Each
    // failed attempt gets the form back with a token and the typed e-mail address, but not the
    // password.
    auto answer = [&](int status) {
        page.SetValue("CSRF", writer.guard().token(request, response));
        writer.site().write(response, "admin_login.tpl", "Arrangör", page, status);
    };
    if (!writer.guard().accepts(request)) {
        showError(page, "FORM_ERROR", staleFormText);
        return answer(400);
    }
    if (showLoginFieldErrors(page, email, secret)) return answer(400);
    FormLogin login = logIn(request, email, secret, logins, page);
    if (login.step == LoginStep::tooMany) {
        return writer.site().tooMany(response, login.retryAfter);
    }
    if (login.step == LoginStep::refused) return answer(400);
    if (!login.account.isOperator) {
        // A player's own password opens nothing here, and says no more than a wrong one.
        showError(page, "PASSWORD_ERROR", "Fel e-mailadress eller lösenord.");
        return answer(400);
    }
    // Asked after the password and the operator flag have passed, so the answer does not reveal to
    // others that an account has a second factor.
    if (second.required(login.account.id)) {
        static const RateRule wrongCodes{"second-factor-account", 10, 3600};
        std::string subject = std::to_string(login.account.id);
        // Tested before the code is looked at, and only wrong codes are counted. The tenth wrong
        // code still gets the form back; the next attempt is turned away while the count stands,
        // even with the right code.
        if (limits.hits(wrongCodes, subject) >= wrongCodes.limit) {
            return writer.site().tooMany(response, limits.secondsLeft(wrongCodes));
        }
        if (!second.accepts(login.account.id, field(request, "code"))) {
            limits.count(wrongCodes, subject);
            showError(page, "CODE_ERROR", "Fel kod. Skriv koden som appen visar nu.");
            return answer(400);
        }
    }
    access.start(login.account, response);
    audit.add(login.account, "loggade in", login.account.email);
    redirect(response, "/admin");
}

void AdminHome::logout(const HttpRequest& request, HttpResponse& response,
                       const Account& op) const {
    audit.add(op, "loggade ut", op.email);
    access.end(request, response);
    redirect(response, "/admin/logga-in");
}

void AdminHome::overview(const HttpRequest& request, HttpResponse& response,
                         const Account& op) const {
    ctemplate::TemplateDictionary page("admin_overview");
    writer.write(request, response, op, "admin_overview.tpl", "Arrangör", page);
}

// Shows the entries in the order audit.latest() gives them; how many there are is decided there
// too.
void AdminHome::log(const HttpRequest& request, HttpResponse& response, const Account& op) const {
    ctemplate::TemplateDictionary page("admin_log");
    std::vector<AuditEntry> entries = audit.latest();
    for (const AuditEntry& entry : entries) {
        auto* row = page.AddSectionDictionary("ENTRY");
        row->SetValue("AT", minuteTime(entry.at));
        row->SetValue("ACTOR", entry.actor);
        row->SetValue("ACTION", entry.action);
        row->SetValue("SUBJECT", entry.subject);
        row->SetValue("DETAIL", entry.detail);
    }
    if (entries.empty()) page.ShowSection("EMPTY");
    writer.write(request, response, op, "admin_log.tpl", "Logg", page);
}

}  // namespace tankrusch::portal::web
