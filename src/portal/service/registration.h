// SPDX-License-Identifier: GPL-3.0-or-later
// Registration: the sign-up, confirmation and password-reset flows that the web pages run,
// on top of the accounts, the tokens and the mail.
//
// The mails carry links to `<public URL>/confirm?token=…` and `<public URL>/reset?token=…`;
// the pages serve those paths. Asking for a confirmation or reset mail answers the same
// whether or not the address has an account, so no page can tell who has one.
#pragma once

#include <string>
#include <string_view>

#include "portal/service/accounts.h"
#include "portal/service/mailer.h"
#include "portal/service/scores.h"
#include "portal/service/token_store.h"

namespace tankrusch::portal {

inline constexpr char confirmPath[] = "/confirm";
inline constexpr char resetPath[] = "/reset";
inline constexpr long long confirmTokenLifetime = 3 * 24 * 3600;
inline constexpr long long resetTokenLifetime = 3600;

enum class ResetResult { done, badPassword, badToken };

class Registration {
  public:
    Registration(AccountService& accounts, TokenStore& tokens, ScoreService& scores, Mailer& mailer,
                 std::string publicUrl);

    // Creates an unconfirmed account and mails the confirmation link.
    CreatedAccount signUp(const NewAccount& account);
    // Mails a fresh confirmation link to an unconfirmed account; nothing otherwise.
    void resendConfirmation(std::string_view email);
    // Confirms the account of the link and verifies its flagged scores again.
    // False for an unknown, used or expired token.
    bool confirm(std::string_view token);
    // Mails a reset link to an enabled account; nothing otherwise.
    void requestReset(std::string_view email);
    // Sets the new password of the link's account. The token is used up only when the
    // password is acceptable, so a typo in the form does not cost the link.
    ResetResult resetPassword(std::string_view token, std::string_view newPassword);

  private:
    std::string link(const char* path, const std::string& token) const;

    AccountService& accounts;
    TokenStore& tokens;
    ScoreService& scores;
    Mailer& mailer;
    std::string publicUrl;
};

// The Swedish mail texts.
Mail confirmationMail(const Account& account, const std::string& link);
Mail resetMail(const Account& account, const std::string& link);
// A challenge from a player to a friend: the sender's best score and where to get the game.
Mail challengeMail(const std::string& friendAddress, const std::string& senderName,
                   long long bestScore, const std::string& gameLink);

}  // namespace tankrusch::portal
