// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_accounts.h"

#include "portal/service/text.h"
#include "portal/web/dates.h"
#include "portal/web/form_fields.h"

namespace tankrusch::portal::web {

namespace {

// Finds accounts for an operator, shows one and carries out the actions on it. Every handler but
// the search begins with `named`, which has already written the 404 when it gives nothing, so its
// caller just returns. An action runs its refusals first, then the service call, then the audit
// line, then the answer, so a refused request leaves no audit line. The caller supplies `op`, who
// is named in the log and compared with the account to protect the operator's own.
constexpr std::size_t shownLongest = 100;

std::string back(const Account& account) {
    return "/admin/konto?id=" + std::to_string(account.id);
}

// An empty address marks a deleted account. The search and `named` both go by this, so such an
// account is neither listed nor reachable by its number.
bool deleted(const Account& account) {
    return account.email.empty();
}

}  // namespace

AdminAccounts::AdminAccounts(AdminAccountsServices services, const AdminWriter& writer)
    : services(services), writer(writer) {}

std::optional<Account> AdminAccounts::named(const HttpRequest& request, HttpResponse& response,
                                            const Account& op) const {
    // A request without a usable id skips the lookup and gets the same 404 as an unknown or
    // deleted account.
    std::optional<long long> id = idParam(request, "id");
    std::optional<Account> account = id ? services.accounts.find(*id) : std::nullopt;
    if (!account || deleted(*account)) {
        writer.done(request, response, op, "Kontot finns inte", "Det finns inget sådant konto.",
                    "/admin/konton", 404);
        return std::nullopt;
    }
    return account;
}

void AdminAccounts::find(const HttpRequest& request, HttpResponse& response,
                         const Account& op) const {
    std::string asked = echo(field(request, "q"));
    // The query and the fields are folded alike, so case does not matter in the match, while the
    // page gets the query back as `asked`.
    std::string folded = foldCase(asked);
    ctemplate::TemplateDictionary page("admin_accounts");
    page.SetValue("QUERY", asked);
    std::size_t shown = 0, found = 0;
    for (const Account& account : services.accounts.list()) {
        if (deleted(account)) continue;
        // Either the address or the name may contain the text. An empty query passes every account
        // that is not deleted.
        if (!folded.empty() && foldCase(account.email).find(folded) == std::string::npos &&
            foldCase(account.displayName).find(folded) == std::string::npos) {
            continue;
        }
        ++found;
        // Counting goes on after the rows stop: 130 matches give 100 rows and a remainder of 30
        // for MORE.
        if (shown == shownLongest) continue;
        ++shown;
        auto* row = page.AddSectionDictionary("ACCOUNT");
        row->SetValue("ID", std::to_string(account.id));
        row->SetValue("EMAIL", account.email);
        row->SetValue("NAME", account.displayName);
        row->SetValue("CREATED", isoDate(account.createdAt));
        // Disabled is tested first, so an account that is both disabled and unconfirmed shows as
        // "avstängt".
        row->SetValue("STATE", account.disabled     ? "avstängt"
                               : !account.confirmed ? "ej bekräftat"
                                                    : "aktivt");
        if (account.isOperator) row->ShowSection("OPERATOR");
    }
    if (found == 0) page.ShowSection("NONE");
    if (found > shown) {
        page.SetValueAndShowSection("MORE", std::to_string(found - shown), "MORE_FOUND");
    }
    writer.write(request, response, op, "admin_accounts.tpl", "Konton", page);
}

void AdminAccounts::show(const HttpRequest& request, HttpResponse& response,
                         const Account& op) const {
    std::optional<Account> account = named(request, response, op);
    if (!account) return;
    ctemplate::TemplateDictionary page("admin_account");
    page.SetValue("ID", std::to_string(account->id));
    page.SetValue("EMAIL", account->email);
    page.SetValue("NAME", account->displayName);
    page.SetValue("REFERRER", account->referrer.empty() ? "–" : account->referrer);
    page.SetValue("CREATED", minuteTime(account->createdAt));
    page.SetValue("CONFIRMED", account->confirmed ? "ja" : "nej");
    page.SetValue("ROLE", account->isOperator ? "arrangör" : "spelare");
    page.ShowSection(account->disabled ? "DISABLED" : "ENABLED");
    // A disabled account gets neither this section nor RESETTABLE, whatever its confirmation
    // state.
    if (!account->confirmed && !account->disabled) page.ShowSection("UNCONFIRMED");
    if (!account->disabled) page.ShowSection("RESETTABLE");
    // Matches the refusal in `remove`, which must stay as well because a request can be sent
    // without using this page.
    if (account->id != op.id) page.ShowSection("REMOVABLE");
    writer.write(request, response, op, "admin_account.tpl", account->email, page);
}

void AdminAccounts::setDisabled(const HttpRequest& request, HttpResponse& response,
                                const Account& op, bool disabled) const {
    std::optional<Account> account = named(request, response, op);
    if (!account) return;
    // Only disabling is refused for one's own account, so operators cannot shut themselves out
    // here.
    if (disabled && account->id == op.id) {
        return writer.done(request, response, op, "Inte ändrat",
                           "Du kan inte stänga av ditt eget konto här.", back(*account), 400);
    }
    // The service is keyed by address, not number; `named` has ensured that the address is not
    // empty.
    services.accounts.setDisabled(account->email, disabled);
    services.audit.add(op, disabled ? "stängde av konto" : "aktiverade konto", account->email);
    writer.done(request, response, op, disabled ? "Kontot är avstängt" : "Kontot är aktiverat",
                disabled ? "Kontot kan inte längre logga in eller registrera poäng, och dess "
                           "poäng visas inte."
                         : "Kontot kan logga in och registrera poäng igen.",
                back(*account));
}

void AdminAccounts::disable(const HttpRequest& request, HttpResponse& response,
                            const Account& op) const {
    setDisabled(request, response, op, true);
}

void AdminAccounts::enable(const HttpRequest& request, HttpResponse& response,
                           const Account& op) const {
    setDisabled(request, response, op, false);
}

void AdminAccounts::resendConfirmation(const HttpRequest& request, HttpResponse& response,
                                       const Account& op) const {
    std::optional<Account> account = named(request, response, op);
    if (!account) return;
    // The client address passed on is that of the operator's request, not of the account's holder.
    MailAnswer mail =
        services.registration.resendConfirmation(account->email, request.clientAddress);
    // `tooMany` writes the whole answer, so returning here skips both the audit line and the page
    // that says a mail is coming.
    if (mail.tooMany) return writer.site().tooMany(response, mail.retryAfter);
    services.audit.add(op, "skickade bekräftelsen igen", account->email);
    // The wording stays conditional because the confirmation state is not checked here.
    writer.done(request, response, op, "Mailet är på väg",
                "Ett mail med en ny bekräftelselänk skickas till " + account->email +
                    " om kontot ännu inte är bekräftat.",
                back(*account));
}

void AdminAccounts::sendReset(const HttpRequest& request, HttpResponse& response,
                              const Account& op) const {
    std::optional<Account> account = named(request, response, op);
    if (!account) return;
    MailAnswer mail = services.registration.requestReset(account->email, request.clientAddress);
    // As with the confirmation mail, a request over the limit is answered at once and not logged.
    if (mail.tooMany) return writer.site().tooMany(response, mail.retryAfter);
    services.audit.add(op, "skickade länk för nytt lösenord", account->email);
    writer.done(
        request, response, op, "Mailet är på väg",
        "Ett mail med en länk för att välja ett nytt lösenord skickas till " + account->email + ".",
        back(*account));
}

void AdminAccounts::remove(const HttpRequest& request, HttpResponse& response,
                           const Account& op) const {
    std::optional<Account> account = named(request, response, op);
    if (!account) return;
    if (account->id == op.id) {
        return writer.done(request, response, op, "Inte raderat",
                           "Du kan inte radera ditt eget konto här.", back(*account), 400);
    }
    // The field must hold exactly "ja"; a missing or different value ends in a 400 with nothing
    // deleted.
    if (field(request, "sure") != "ja") {
        return writer.done(request, response, op, "Inte raderat",
                           "Kryssa i att kontot ska raderas för gott.", back(*account), 400);
    }
    // The account was there when `named` read it, but another request may have deleted it since; a
    // false result is answered as already deleted, without an audit line.
    if (!services.removal.remove(*account)) {
        return writer.done(request, response, op, "Inte raderat", "Kontot är redan raderat.",
                           "/admin/konton", 404);
    }
    // The address is the log's only trace of whom the line is about: the account number.
    services.audit.add(op, "raderade konto", "konto " + std::to_string(account->id));
    // `account` is the copy read before the removal, so its number is still at hand. The note,
    // too, gives only that number and not the address.
    response.note = "account " + std::to_string(account->id) + " deleted";
    // Leads back to the list, since the account's own page would now answer 404.
    writer.done(request, response, op, "Kontot är raderat",
                "Adressen, namnet, lösenordet och poängen är borta.", "/admin/konton");
}

}  // namespace tankrusch::portal::web
