// SPDX-License-Identifier: GPL-3.0-or-later
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <ostream>

#include "portal/cli/command.h"
#include "portal/service/second_factor.h"
#include "portal/service/text.h"

namespace tankrusch::portal::cli {

namespace {

std::string problemText(AccountProblem problem) {
    switch (problem) {
        case AccountProblem::badEmail:
            return "the e-mail address is not valid (at most 64 Latin-1 characters)";
        case AccountProblem::badPassword:
            return "the password must have 8 to 16 characters the game can type (Latin-1)";
        case AccountProblem::weakPassword:
            return "the password is too easy to guess (a common word or password, or the "
                   "address)";
        case AccountProblem::badDisplayName:
            return "the name must have 1 to 40 characters, none of them control characters";
        case AccountProblem::badReferrer:
            return "the referrer must be an e-mail address other than the account's own";
        case AccountProblem::emailTaken:
            return "there is an account with that e-mail address already";
        case AccountProblem::none:
            break;
    }
    return "the account cannot be made";
}

// One line of standard input; with a terminal, asked for without echo.
std::string readPassword(CommandContext& context) {
    bool terminal = &context.in == &std::cin && isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        context.err << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    bool got = static_cast<bool>(std::getline(context.in, password));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        context.err << "\n";
    }
    if (!got) throw RunError("no password on standard input");
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

int runAccounts(CommandContext& context) {
    std::optional<ParsedSubCommand> command = parseSubCommand(
        context, "accounts",
        {{"add",
          "EMAIL",
          "Makes an account. The password is read from standard input (one line), never "
          "from the command line.",
          1,
          {{"name", "NAME", "the display name on the public list", "", false},
           {"referrer", "EMAIL", "the address of the friend who recommended the game", "", false},
           {"confirmed", "", "the e-mail address counts as confirmed", "", false},
           {"operator", "", "the account may use the operators' pages (/admin)", "", false}}},
         {"list", "", "Lists the accounts.", 0, {}},
         {"disable", "EMAIL", "Disables an account: it is answered like an unknown one.", 1, {}},
         {"enable", "EMAIL", "Enables a disabled account again.", 1, {}},
         {"grant-operator", "EMAIL", "Lets the account use the operators' pages (/admin).", 1, {}},
         {"revoke-operator",
          "EMAIL",
          "Takes the operators' pages from the account; its sessions there end at once.",
          1,
          {}},
         {"second-factor",
          "EMAIL",
          "Gives the account a new second factor for the operators' pages and prints the "
          "address an authenticator app takes (otpauth://); the login then asks for its code.",
          1,
          {}},
         {"no-second-factor", "EMAIL", "Takes the account's second factor away.", 1, {}}});
    if (!command) return 0;
    const Options& options = command->options;
    OperatorSession session = openOperatorSession(options, context);
    AccountService& accounts = session.services->accounts;
    if (command->word == "add") {
        std::optional<std::string> name = options.value("name");
        if (!name) throw UsageError("accounts add needs --name");
        NewAccount account{options.positional()[0],
                           "",
                           *name,
                           options.value("referrer", ""),
                           options.flag("confirmed"),
                           options.flag("operator")};
        account.password = readPassword(context);
        CreatedAccount created = accounts.create(account);
        if (created.problem != AccountProblem::none) throw RunError(problemText(created.problem));
        context.out << "account " << created.id << ": " << account.email << "\n";
    } else if (command->word == "list") {
        context.out << "ID\tE-MAIL\tNAME\tREFERRER\tCONFIRMED\tDISABLED\tCREATED\tOPERATOR\n";
        for (const Account& account : accounts.list()) {
            // What a visitor typed reaches the terminal only as printable text.
            context.out << account.id << "\t" << printableText(account.email) << "\t"
                        << printableText(account.displayName) << "\t"
                        << printableText(account.referrer) << "\t"
                        << (account.confirmed ? "yes" : "no") << "\t"
                        << (account.disabled ? "yes" : "no") << "\t"
                        << formatTime(account.createdAt) << "\t"
                        << (account.isOperator ? "yes" : "no") << "\n";
        }
    } else if (command->word == "grant-operator" || command->word == "revoke-operator") {
        const std::string& email = options.positional()[0];
        bool grant = command->word == "grant-operator";
        if (!accounts.setOperator(email, grant)) throw RunError("there is no account " + email);
        context.out << "account " << email << (grant ? " is an operator" : " is no operator")
                    << "\n";
    } else if (command->word == "second-factor" || command->word == "no-second-factor") {
        const std::string& email = options.positional()[0];
        std::optional<Account> account = accounts.find(email);
        if (!account) throw RunError("there is no account " + email);
        SecondFactor second(session.services->database, session.services->clock);
        if (command->word == "no-second-factor") {
            second.remove(account->id);
            context.out << "account " << email << " logs in without a second factor\n";
        } else {
            std::string secret = second.issue(account->id);
            context.out << "secret " << secret << "\n"
                        << otpauthUri("tankrusch-portal", account->email, secret) << "\n";
        }
    } else {
        const std::string& email = options.positional()[0];
        bool disable = command->word == "disable";
        if (!accounts.setDisabled(email, disable)) throw RunError("there is no account " + email);
        context.out << "account " << email << (disable ? " disabled" : " enabled") << "\n";
    }
    return 0;
}

}  // namespace tankrusch::portal::cli
