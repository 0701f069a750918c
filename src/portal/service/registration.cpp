// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/registration.h"

namespace tankrusch::portal {

Registration::Registration(AccountService& accounts, TokenStore& tokens, ScoreService& scores,
                           Mailer& mailer, std::string publicUrl)
    : accounts(accounts),
      tokens(tokens),
      scores(scores),
      mailer(mailer),
      publicUrl(std::move(publicUrl)) {
    while (!this->publicUrl.empty() && this->publicUrl.back() == '/') this->publicUrl.pop_back();
}

std::string Registration::link(const char* path, const std::string& token) const {
    return publicUrl + path + "?token=" + token;
}

CreatedAccount Registration::signUp(const NewAccount& account) {
    NewAccount unconfirmed = account;
    unconfirmed.confirmed = false;
    CreatedAccount created = accounts.create(unconfirmed);
    if (created.problem == AccountProblem::none) resendConfirmation(account.email);
    return created;
}

void Registration::resendConfirmation(std::string_view email) {
    std::optional<Account> account = accounts.find(email);
    if (!account || account->confirmed || account->disabled) return;
    std::string token = tokens.issue(account->id, TokenPurpose::confirmEmail, confirmTokenLifetime);
    mailer.send(confirmationMail(*account, link(confirmPath, token)));
}

bool Registration::confirm(std::string_view token) {
    std::optional<long long> id = tokens.consume(token, TokenPurpose::confirmEmail);
    if (!id || !accounts.setConfirmed(*id)) return false;
    scores.reverifyAccount(*id);
    return true;
}

void Registration::requestReset(std::string_view email) {
    std::optional<Account> account = accounts.find(email);
    if (!account || account->disabled) return;
    std::string token = tokens.issue(account->id, TokenPurpose::resetPassword, resetTokenLifetime);
    mailer.send(resetMail(*account, link(resetPath, token)));
}

ResetResult Registration::resetPassword(std::string_view token, std::string_view newPassword) {
    if (checkPassword(newPassword) != AccountProblem::none) return ResetResult::badPassword;
    std::optional<long long> id = tokens.consume(token, TokenPurpose::resetPassword);
    if (!id || !accounts.setPassword(*id, newPassword)) return ResetResult::badToken;
    // Whoever could read the reset mail can read the confirmation mail too.
    accounts.setConfirmed(*id);
    return ResetResult::done;
}

Mail confirmationMail(const Account& account, const std::string& link) {
    return {account.email, "Bekräfta din e-mailadress",
            "Hej " + account.displayName +
                "!\n\n"
                "Välkommen till tävlingen. Bekräfta din e-mailadress genom att öppna länken:\n\n" +
                link +
                "\n\n"
                "Länken gäller i tre dygn. Har du inte anmält dig kan du bortse från det här "
                "brevet.\n"};
}

Mail resetMail(const Account& account, const std::string& link) {
    return {account.email, "Nytt lösenord",
            "Hej " + account.displayName +
                "!\n\n"
                "Någon, förhoppningsvis du, har bett om ett nytt lösenord. Välj ett nytt "
                "lösenord genom att öppna länken:\n\n" +
                link +
                "\n\n"
                "Länken gäller i en timme och kan användas en gång. Har du inte bett om det "
                "kan du bortse från det här brevet; ditt lösenord är oförändrat.\n"};
}

Mail challengeMail(const std::string& friendAddress, const std::string& senderName,
                   long long bestScore, const std::string& gameLink) {
    return {friendAddress, senderName + " utmanar dig i Telvo Tankrusch!",
            "Hej!\n\n" + senderName + " har fått " + std::to_string(bestScore) +
                " poäng i Telvo Tankrusch! och utmanar dig att slå det.\n\n"
                "Hämta spelet här:\n\n" +
                gameLink + "\n"};
}

}  // namespace tankrusch::portal
