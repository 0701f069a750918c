// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/account_pages.h"

#include "portal/web/form_fields.h"

namespace tankrusch::portal::web {
namespace {

// Each title is used twice, by the handler that first shows a form and by the one that shows it
// again with errors, so the two answers carry the same heading.
const char signUpTitle[] = "Ny användare";
const char unknownTitle[] = "Okänt användarnamn";
const char forgotTitle[] = "Glömt lösenordet";
const char confirmTitle[] = "Bekräfta din e-mailadress";
const char resetTitle[] = "Nytt lösenord";

// An empty problemText means that the check found nothing, and the page stays as it is. `any` is
// only ever set to true here, never back to false, so a caller starts it at false and passes it
// through a row of checks: one failure among them is enough to keep it true.
void showProblem(ctemplate::TemplateDictionary& page, const char* section, AccountProblem problem,
                 bool& any) {
    std::string text = problemText(problem);
    if (text.empty()) return;
    showError(page, section, text);
    any = true;
}

}  // namespace

AccountPages::AccountPages(AccountPagesServices services, const CsrfGuard& csrf,
                           const PageWriter& writer)
    : services(services), csrf(csrf), writer(writer) {}

// Goes before the write on every path that renders a form, error answers included: the posting
// handlers test the token with csrf.accepts, so a form sent out without one could not be posted
// back with success. The notices hold no form and go without it.
void AccountPages::protect(ctemplate::TemplateDictionary& page, const HttpRequest& request,
                           HttpResponse& response) const {
    page.SetValue("CSRF", csrf.token(request, response));
}

void AccountPages::signUpForm(const HttpRequest& request, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("signup");
    protect(page, request, response);
    writer.write(response, "signup.tpl", signUpTitle, page);
}

// Runs every check before answering, so the visitor sees all mistakes at once. The account is only
// handed to the registration service when none of them failed, and what the service itself objects
// to comes back in the same form.
void AccountPages::signUp(const HttpRequest& request, HttpResponse& response) const {
    // The password is read with rawField and the other texts with field. The repeated password
    // below must be read the same way as this one, since the two are compared character by
    // character.
    NewAccount account{field(request, "email"), rawField(request, "password"),
                       field(request, "name"), field(request, "referrer"), false};
    bool rulesAccepted = field(request, "rules") == "ja";

    ctemplate::TemplateDictionary page("signup");
    // What was typed goes back into the form if it is shown again, except the passwords, which
    // have to be entered anew.
    page.SetValue("EMAIL", echo(account.email));
    page.SetValue("NAME", echo(account.displayName));
    page.SetValue("REFERRER", echo(account.referrer));
    if (rulesAccepted) page.AddSectionDictionary("RULES_CHECKED");
    bool wrong = false;
    // A stale form does not end the request: the remaining checks still run, and the visitor gets
    // the texts back together with a new token from protect.
    if (!csrf.accepts(request)) {
        showError(page, "FORM_ERROR", staleFormText);
        wrong = true;
    }
    showProblem(page, "EMAIL_ERROR", checkEmail(account.email), wrong);
    showProblem(page, "PASSWORD_ERROR",
                services.accounts.checkNewPassword(account.email, account.password), wrong);
    if (account.password != rawField(request, "password2")) {
        showError(page, "PASSWORD2_ERROR", passwordsDifferText);
        wrong = true;
    }
    showProblem(page, "NAME_ERROR", checkDisplayName(account.displayName), wrong);
    showProblem(page, "REFERRER_ERROR", checkReferrer(account.referrer, account.email), wrong);
    if (!rulesAccepted) {
        showError(page, "RULES_ERROR", "Du måste godkänna tävlingsreglerna för att vara med.");
        wrong = true;
    }
    if (!wrong) {
        // The service can still find a problem with an address that passed checkEmail. EMAIL_ERROR
        // is filled at most once even so, because this point is not reached when the first check
        // filled it.
        SignUpResult result = services.registration.signUp(account, request.clientAddress);
        if (result.mail.tooMany) return writer.tooMany(response, result.mail.retryAfter);
        showProblem(page, "EMAIL_ERROR", result.problem, wrong);
    }
    // Tested anew instead of as an else branch, because signUp may have set `wrong` just above.
    if (wrong) {
        protect(page, request, response);
        writer.write(response, "signup.tpl", signUpTitle, page, 400);
        return;
    }
    writer.notice(response, "Tack för din anmälan!",
                  {"Vi har skickat ett mail till " + account.email +
                       ". Öppna länken i mailet för att bekräfta din adress; sedan kan du "
                       "registrera din high-score i spelet.",
                   "Kommer inget mail? Titta bland skräpposten, eller be om ett nytt på sidan "
                   "för okänt användarnamn."},
                  "Be om ett nytt mail", "/reg2.htm");
}

void AccountPages::unknownForm(const HttpRequest& request, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("unknown");
    protect(page, request, response);
    writer.write(response, "unknown.tpl", unknownTitle, page);
}

void AccountPages::resendConfirmation(const HttpRequest& request, HttpResponse& response) const {
    // The lambda holds the request by reference, which is enough because mailRequest calls it
    // before returning. The text starts with a space since it continues a sentence: mailRequest
    // puts "Om " and the address in front.
    mailRequest(
        request, response, "unknown.tpl", unknownTitle,
        [&](const std::string& email) {
            return services.registration.resendConfirmation(email, request.clientAddress);
        },
        " hör till en anmälan som inte är bekräftad än har vi skickat ett nytt "
        "bekräftelsemail dit. Öppna länken i mailet för att bekräfta adressen.");
}

void AccountPages::forgotForm(const HttpRequest& request, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("forgot");
    // The address to fill in arrives here as "mail", while the posted form is read from "email" in
    // mailRequest.
    page.SetValue("EMAIL", echo(gameText(rawField(request, "mail"))));
    protect(page, request, response);
    writer.write(response, "forgot.tpl", forgotTitle, page);
}

void AccountPages::requestReset(const HttpRequest& request, HttpResponse& response) const {
    mailRequest(
        request, response, "forgot.tpl", forgotTitle,
        [&](const std::string& email) {
            return services.registration.requestReset(email, request.clientAddress);
        },
        " hör till ett konto har vi skickat ett mail dit med en länk där du väljer ett nytt "
        "lösenord. Länken gäller i en timme.");
}

// The shared course of both mail forms, which differ in template, title, closing text and the
// service call in `send`. That call is made only after the form token and the address have passed,
// so a rejected form requests no mail.
void AccountPages::mailRequest(const HttpRequest& request, HttpResponse& response,
                               const char* templateName, const char* title,
                               const std::function<MailAnswer(const std::string&)>& send,
                               const char* sentText) const {
    std::string email = field(request, "email");
    ctemplate::TemplateDictionary page(templateName);
    page.SetValue("EMAIL", echo(email));
    bool wrong = false;
    if (!csrf.accepts(request)) {
        showError(page, "FORM_ERROR", staleFormText);
        wrong = true;
    }
    showProblem(page, "EMAIL_ERROR", checkEmail(email), wrong);
    if (wrong) {
        protect(page, request, response);
        writer.write(response, templateName, title, page, 400);
        return;
    }
    MailAnswer answer = send(email);
    // Too many requests is the one outcome of `send` that the visitor gets to see.
    if (answer.tooMany) return writer.tooMany(response, answer.retryAfter);
    // The same words whether or not a mail goes out.
    writer.notice(response, "Titta i din mail", {"Om " + email + sentText}, "Till topplistan", "/");
}

// Showing the page confirms nothing: the token is merely copied into the form, and confirm uses it
// when that form is posted. A mail program that fetches links in advance therefore does not use it
// up.
void AccountPages::confirmForm(const HttpRequest& request, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("confirm");
    page.SetValue("TOKEN", echo(field(request, "token")));
    protect(page, request, response);
    writer.write(response, "confirm.tpl", confirmTitle, page);
}

void AccountPages::confirm(const HttpRequest& request, HttpResponse& response) const {
    // Comes before the service call, so a stale form leaves the confirmation token untouched, and
    // the page carries it along for another try.
    if (!csrf.accepts(request)) {
        ctemplate::TemplateDictionary page("confirm");
        page.SetValue("TOKEN", echo(field(request, "token")));
        showError(page, "FORM_ERROR", staleFormText);
        protect(page, request, response);
        writer.write(response, "confirm.tpl", confirmTitle, page, 400);
        return;
    }
    if (!services.registration.confirm(field(request, "token"))) {
        writer.notice(response, "Länken fungerar inte",
                      {"Länken är ogiltig, har redan använts eller har gått ut. Be om ett nytt "
                       "bekräftelsemail."},
                      "Be om ett nytt mail", "/reg2.htm", 400);
        return;
    }
    writer.notice(response, "Tack! Din adress är bekräftad",
                  {"Nu räknas dina poäng i tävlingen. Registrera din high-score i spelet med "
                   "\"Registrera high-score\" under menyn \"Koppla upp\"."},
                  "Till topplistan", "/");
}

// The token is not looked up here, so a link that has expired shows the form as usual and is
// turned down only when the new password is posted.
void AccountPages::resetForm(const HttpRequest& request, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("reset");
    page.SetValue("TOKEN", echo(field(request, "token")));
    protect(page, request, response);
    writer.write(response, "reset.tpl", resetTitle, page);
}

void AccountPages::reset(const HttpRequest& request, HttpResponse& response) const {
    std::string token = field(request, "token");
    std::string newPassword = rawField(request, "password");
    ctemplate::TemplateDictionary page("reset");
    page.SetValue("TOKEN", echo(token));
    bool wrong = false;
    if (!csrf.accepts(request)) {
        showError(page, "FORM_ERROR", staleFormText);
        wrong = true;
    }
    // Judges the password alone, without the token. That is why resetPassword can still answer
    // badPassword or weakPassword after this check has passed.
    showProblem(page, "PASSWORD_ERROR", checkPassword(newPassword), wrong);
    if (newPassword != rawField(request, "password2")) {
        showError(page, "PASSWORD2_ERROR", passwordsDifferText);
        wrong = true;
    }
    if (!wrong) {
        // `done` and `badToken` answer with a notice and return. The two password results leave
        // the switch instead and reach the form at the end, where the token is filled in already.
        switch (services.registration.resetPassword(token, newPassword)) {
            case ResetResult::done:
                writer.notice(response, "Ditt lösenord är bytt",
                              {"Nu kan du registrera din high-score i spelet med ditt nya "
                               "lösenord."},
                              "Till topplistan", "/");
                return;
            case ResetResult::badToken:
                writer.notice(response, "Länken fungerar inte",
                              {"Länken är ogiltig, har redan använts eller har gått ut. Be om "
                               "en ny länk."},
                              "Be om en ny länk", "/getpass.htm", 400);
                return;
            case ResetResult::badPassword:
                showProblem(page, "PASSWORD_ERROR", AccountProblem::badPassword, wrong);
                break;
            case ResetResult::weakPassword:
                showProblem(page, "PASSWORD_ERROR", AccountProblem::weakPassword, wrong);
                break;
        }
    }
    // Needs no test of `wrong`, unlike signUp: a successful reset has returned above, so what
    // arrives here has an error to show.
    protect(page, request, response);
    writer.write(response, "reset.tpl", resetTitle, page, 400);
}

}  // namespace tankrusch::portal::web
