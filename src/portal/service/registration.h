// SPDX-License-Identifier: GPL-3.0-or-later
// Registration: the sign-up, confirmation and password-reset flows that the web pages run,
// on top of the accounts, the tokens and the mail.
//
// The mails carry links to `<public URL>/confirm?token=…` and `<public URL>/reset?token=…`;
// the pages serve those paths. Asking for a confirmation or reset mail, or signing up with
// an address that has an account, answers the same and does the same work on the request
// path whether or not the address has an account (the mail is written later, off the
// request path, by the mail worker), so neither the answer nor its time tells anyone who
// has one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "portal/service/accounts.h"
#include "portal/service/mail_limits.h"
#include "portal/service/mailer.h"
#include "portal/service/scores.h"
#include "portal/service/token_store.h"

namespace tankrusch::portal {

inline constexpr char confirmPath[] = "/confirm";
inline constexpr char resetPath[] = "/reset";
inline constexpr long long confirmTokenLifetime = 3 * 24 * 3600;
inline constexpr long long resetTokenLifetime = 3600;

enum class ResetResult { done, badPassword, weakPassword, badToken };

// A request that would mail: refused when its visitor is over the mail limit.
struct MailAnswer {
    bool tooMany = false;
    long long retryAfter = 0;  // seconds, when refused
};

struct SignUpResult {
    AccountProblem problem = AccountProblem::none;  // never emailTaken: that answers as new
    MailAnswer mail;
};

class Registration {
  public:
    Registration(AccountService& accounts, PasswordHasher& hasher, TokenStore& tokens,
                 ScoreService& scores, Outbox& outbox, MailLimits& mailLimits,
                 std::string publicUrl);

    // Creates an unconfirmed account and has the confirmation link mailed. An address that
    // has an account answers as a new one, after as long; its owner gets a fresh link if
    // it is not confirmed yet. `client` is the visitor's address.
    SignUpResult signUp(const NewAccount& account, std::string_view client);
    // Has a fresh confirmation link mailed to an unconfirmed account; nothing otherwise.
    MailAnswer resendConfirmation(std::string_view email, std::string_view client);
    // Confirms the account of the link and verifies its flagged scores again.
    // False for an unknown, used or expired token.
    bool confirm(std::string_view token);
    // Has a reset link mailed to an enabled account; nothing otherwise.
    MailAnswer requestReset(std::string_view email, std::string_view client);
    // Sets the new password of the link's account, ends every other reset link of it and
    // tells the owner by mail. The token is used up only when the password is acceptable,
    // so a typo in the form does not cost the link. A disabled account cannot reset.
    ResetResult resetPassword(std::string_view token, std::string_view newPassword);

    // For the mail worker: the mail a queued request asks for, with a fresh link; nothing
    // when the address has no account it applies to.
    std::optional<Mail> writeMail(MailRequest request, const std::string& address);

  private:
    MailAnswer queue(MailRequest request, std::string_view email, std::string_view client);
    std::string link(const char* path, const std::string& token) const;

    AccountService& accounts;
    PasswordHasher& hasher;
    TokenStore& tokens;
    ScoreService& scores;
    Outbox& outbox;
    MailLimits& mailLimits;
    std::string publicUrl;
};

// The Swedish mail texts. They carry no text a visitor typed other than a display name,
// which checkDisplayName keeps to printable characters.
Mail confirmationMail(const Account& account, const std::string& link);
Mail resetMail(const Account& account, const std::string& link);
Mail passwordChangedMail(const Account& account, const std::string& resetLink);
// A challenge from a player to a friend: the sender's best score and where to get the game.
Mail challengeMail(const std::string& friendAddress, const std::string& senderName,
                   long long bestScore, const std::string& gameLink);

}  // namespace tankrusch::portal
