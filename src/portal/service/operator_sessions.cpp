// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/operator_sessions.h"

namespace tankrusch::portal {

// Hands out, resolves and consumes operators' tokens through the token store, then asks the
// account service who holds them. start, operatorOf and end name the same token purpose, so what
// one issues the others look for. Both services are held by reference and must outlive this
// object.
OperatorSessions::OperatorSessions(TokenStore& tokens, AccountService& accounts)
    : tokens(tokens), accounts(accounts) {}

std::string OperatorSessions::start(long long accountId) {
    return tokens.issue(accountId, TokenPurpose::operatorSession, operatorSessionLifetime);
}

std::optional<Account> OperatorSessions::operatorOf(std::string_view token) {
    // An empty token is answered without asking the store.
    if (token.empty()) return std::nullopt;
    std::optional<long long> id = tokens.holder(token, TokenPurpose::operatorSession);
    if (!id) return std::nullopt;
    std::optional<Account> account = accounts.find(*id);
    if (!account || !account->isOperator || account->disabled) return std::nullopt;
    return account;
}

void OperatorSessions::end(std::string_view token) {
    if (!token.empty()) tokens.consume(token, TokenPurpose::operatorSession);
}

}  // namespace tankrusch::portal
