// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/registration.h"

namespace tankrusch::portal {

// Takes an account from sign-up to a confirmed address, and through a password reset, in two
// stages. The request stage checks the input and the mail limit and leaves only a kind and an
// address in the outbox; writeMail later looks the account up, issues the token and builds the
// text around its link. The token comes back to confirm or resetPassword, which spend it before
// they change the account. The constructor strips trailing slashes from publicUrl because the
// paths appended to it begin with one.
Registration::Registration(AccountService& accounts, PasswordHasher& hasher, TokenStore& tokens,
                           ScoreService& scores, Outbox& outbox, MailLimits& mailLimits,
                           std::string publicUrl)
    : accounts(accounts),
      hasher(hasher),
      tokens(tokens),
      scores(scores),
      outbox(outbox),
      mailLimits(mailLimits),
      publicUrl(std::move(publicUrl)) {
    while (!this->publicUrl.empty() && this->publicUrl.back() == '/') this->publicUrl.pop_back();
}

// The token goes into the query as it stands, without escaping, so it must hold only characters
// that are plain there.
std::string Registration::link(const char* path, const std::string& token) const {
    return publicUrl + path + "?token=" + token;
}

SignUpResult Registration::signUp(const NewAccount& account, std::string_view client) {
    // The list is built before the loop starts, so all four checks run each time and the first
    // problem in list order is reported: a bad address with a bad display name answers for the
    // address.
    for (AccountProblem problem :
         {checkEmail(account.email), accounts.checkNewPassword(account.email, account.password),
          checkDisplayName(account.displayName), checkReferrer(account.referrer, account.email)}) {
        if (problem != AccountProblem::none) return {problem, {}};
    }
    MailPermit permit = mailLimits.permit(client, account.email, MailKind::account);
    // Refusing before create means a visitor over the limit leaves no account behind. A permit
    // that is neither refuse nor send goes on as usual but queues no mail, and the answer does not
    // show it.
    if (permit == MailPermit::refuse)
        return {AccountProblem::none, {true, mailLimits.retryAfter()}};
    NewAccount unconfirmed = account;
    unconfirmed.confirmed = false;
    CreatedAccount created = accounts.create(unconfirmed);
    // This case is not returned: it runs on to the same mail request and empty answer as a new
    // account.
    if (created.problem == AccountProblem::emailTaken) {
        // As long as a new account takes, so that the time does not tell either.
        hasher.hash(account.password);
    } else if (created.problem != AccountProblem::none) {
        return {created.problem, {}};
    }
    if (permit == MailPermit::send) outbox.request(MailRequest::confirm, account.email);
    return {};
}

MailAnswer Registration::queue(MailRequest request, std::string_view email,
                               std::string_view client) {
    // A malformed address gets the same answer as an accepted one, before the mail limit is asked.
    if (checkEmail(email) != AccountProblem::none) return {};
    MailPermit permit = mailLimits.permit(client, email, MailKind::account);
    if (permit == MailPermit::refuse) return {true, mailLimits.retryAfter()};
    if (permit == MailPermit::send) outbox.request(request, email);
    return {};
}

MailAnswer Registration::resendConfirmation(std::string_view email, std::string_view client) {
    return queue(MailRequest::confirm, email, client);
}

MailAnswer Registration::requestReset(std::string_view email, std::string_view client) {
    return queue(MailRequest::reset, email, client);
}

// Judges the account as it stands when the mail is written, not when it was asked for: one
// disabled in between gets nothing.
std::optional<Mail> Registration::writeMail(MailRequest request, const std::string& address) {
    std::optional<Account> account = accounts.find(address);
    if (!account || account->disabled) return std::nullopt;
    if (request == MailRequest::confirm) {
        if (account->confirmed) return std::nullopt;
        std::string token =
            tokens.issue(account->id, TokenPurpose::confirmEmail, confirmTokenLifetime);
        return confirmationMail(*account, link(confirmPath, token));
    }
    // Reached without regard to confirmed, so an owner who never confirmed can still reset.
    std::string token = tokens.issue(account->id, TokenPurpose::resetPassword, resetTokenLifetime);
    return resetMail(*account, link(resetPath, token));
}

bool Registration::confirm(std::string_view token) {
    std::optional<long long> id = tokens.consume(token, TokenPurpose::confirmEmail);
    // The token is already spent here, so it is gone even when setConfirmed fails.
    if (!id || !accounts.setConfirmed(*id)) return false;
    scores.reverifyAccount(*id);
    return true;
}

ResetResult Registration::resetPassword(std::string_view token, std::string_view newPassword) {
    // Needs no account, so it comes first: a bad password with a dead link answers badPassword,
    // not badToken.
    if (checkPassword(newPassword) != AccountProblem::none) return ResetResult::badPassword;
    std::optional<long long> holder = tokens.holder(token, TokenPurpose::resetPassword);
    std::optional<Account> account;
    if (holder) account = accounts.find(*holder);
    if (!account || account->disabled) return ResetResult::badToken;
    // Needs the account's address, hence the lookup through holder, which leaves the token
    // unspent.
    if (accounts.checkNewPassword(account->email, newPassword) != AccountProblem::none) {
        return ResetResult::weakPassword;
    }
    // Another request may have used the same link since holder was asked, so the result is tested
    // again and must name the same account. From here on the token is gone, even if setPassword
    // fails.
    std::optional<long long> id = tokens.consume(token, TokenPurpose::resetPassword);
    if (!id || *id != account->id || !accounts.setPassword(*id, newPassword)) {
        return ResetResult::badToken;
    }
    // Any other link mailed before, perhaps to someone who had the mailbox then, dies.
    tokens.revokeAll(*id, TokenPurpose::resetPassword);
    // Whoever could read the reset mail can read the confirmation mail too.
    accounts.setConfirmed(*id);
    // This text needs no token, so it is sent ready-made instead of being queued as a request for
    // writeMail.
    outbox.send(passwordChangedMail(*account, publicUrl + "/getpass.htm"));
    return ResetResult::done;
}

// The three days in the text restate confirmTokenLifetime, 3 * 24 * 3600 = 259200 seconds; change
// both together.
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

// The hour in the text restates resetTokenLifetime, 3600 seconds, and the single use rests on
// consume in resetPassword.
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

// Unlike the link in resetMail, the one passed here by resetPassword carries no token.
Mail passwordChangedMail(const Account& account, const std::string& resetLink) {
    return {account.email, "Ditt lösenord är bytt",
            "Hej " + account.displayName +
                "!\n\n"
                "Lösenordet till ditt konto i tävlingen har just bytts. Var det du kan du bortse "
                "från det här brevet.\n\n"
                "Var det inte du, så be genast om ett nytt lösenord här:\n\n" +
                resetLink + "\n"};
}

// senderName stands in the subject as well as the body, so it must hold no line breaks.
Mail challengeMail(const std::string& friendAddress, const std::string& senderName,
                   long long bestScore, const std::string& gameLink) {
    return {friendAddress, senderName + " utmanar dig i Telvo Tankrusch!",
            "Hej!\n\n" + senderName + " har fått " + std::to_string(bestScore) +
                " poäng i Telvo Tankrusch! och utmanar dig att slå det.\n\n"
                "Hämta spelet här:\n\n" +
                gameLink + "\n"};
}

}  // namespace tankrusch::portal
