// SPDX-License-Identifier: GPL-3.0-or-later
// Accounts: the players' portal accounts. The e-mail address is the user name the game
// sends; the display name is what the public list shows; the referrer is the e-mail address
// of the friend who recommended the game (the competition rules give that person a prize
// too). Accounts made before the address was asked for may hold a free text there; it stays
// as it was.
//
// Addresses compare without regard to the case of ASCII letters. Passwords are kept only as
// argon2id hashes. A disabled account logs in like one that does not exist.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portal/service/password_hasher.h"
#include "portal/service/password_policy.h"
#include "portal/service/wall_clock.h"
#include "portal/store/database.h"
#include "protocol/high_score_record.h"

namespace tankrusch::portal {

// The game's own limits on what the player can type.
inline constexpr std::size_t emailLongest = HighScoreRecord::userNameLength;     // Latin-1 bytes
inline constexpr std::size_t passwordLongest = HighScoreRecord::passwordLength;  // Latin-1
inline constexpr std::size_t passwordShortest = 8;
inline constexpr std::size_t displayNameLongest = 40;

struct Account {
    long long id = 0;
    std::string email;
    std::string displayName;
    std::string referrer;
    bool confirmed = false;
    bool disabled = false;
    long long createdAt = 0;
    bool isOperator = false;  // may use the operators' pages
};

// What is wrong with a field, for the form to show beside it.
enum class AccountProblem {
    none,
    badEmail,        // not an address, too long, or not writable in Latin-1
    badPassword,     // too short, too long, or a character the game cannot type
    weakPassword,    // common, a dictionary word, or the address itself
    badDisplayName,  // empty, too long or with control or bidi-control characters
    badReferrer,     // not an address (see badEmail), or the account's own
    emailTaken,
};

AccountProblem checkEmail(std::string_view email);
AccountProblem checkPassword(std::string_view password);
AccountProblem checkDisplayName(std::string_view name);
// Empty, or an address other than the account's own.
AccountProblem checkReferrer(std::string_view referrer, std::string_view ownEmail);

// All texts UTF-8.
struct NewAccount {
    std::string email{};
    std::string password{};
    std::string displayName{};
    std::string referrer{};  // the friend's address; may be empty
    bool confirmed = false;
    bool isOperator = false;
};

struct CreatedAccount {
    AccountProblem problem = AccountProblem::none;
    long long id = 0;  // set when problem is none
};

enum class LoginResult { ok, unknownAccount, wrongPassword };

struct Login {
    LoginResult result = LoginResult::unknownAccount;
    Account account;  // set when result is ok
};

class AccountService {
  public:
    AccountService(Database& database, PasswordHasher& hasher, WallClock& clock,
                   const PasswordPolicy& policy);

    CreatedAccount create(const NewAccount& account);
    // checkPassword, and not too easy to guess for the account of `email`.
    AccountProblem checkNewPassword(std::string_view email, std::string_view password) const;
    // Checks the password of an enabled account; an unknown one takes as long. An address
    // with a control character (a NUL byte, say) is no account's, on either engine.
    Login login(std::string_view email, std::string_view password);
    std::optional<Account> find(std::string_view email);
    std::optional<Account> find(long long id);
    std::vector<Account> list();

    // False when there is no such account.
    bool setConfirmed(long long id);
    bool setDisabled(std::string_view email, bool disabled);
    bool setOperator(std::string_view email, bool isOperator);
    // The password must pass checkPassword; false otherwise or without the account.
    bool setPassword(long long id, std::string_view password);
    // The referrer must pass checkReferrer; `none` when it was set.
    AccountProblem setReferrer(long long id, std::string_view referrer);

  private:
    const std::string& standInHash();
    // Sets a yes/no column of the account of `email` (a name of this file, never a form's).
    bool setFlag(const char* column, std::string_view email, bool on);

    Database& database;
    PasswordHasher& hasher;
    WallClock& clock;
    const PasswordPolicy& policy;
    std::once_flag standInMade;
    std::string standIn;  // verified against when there is no account
};

}  // namespace tankrusch::portal
