// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a posted form and answering with it again: fields as the visitor typed them,
// the Swedish texts shown beside a field, and the visitor's address for the abuse limits.
#pragma once

#include <string>
#include <string_view>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/accounts.h"

namespace tankrusch::portal::web {

// The field's value without blanks around it; empty when it is missing.
std::string field(const HttpRequest& request, const char* name);
// The value exactly as sent (passwords, the game's query).
std::string rawField(const HttpRequest& request, const char* name);

// What can be written back into a form: the text itself when it is valid UTF-8, else
// nothing (the template engine escapes it either way).
std::string echo(std::string_view text);

// A query value the game wrote: Latin-1 bytes, or UTF-8 when someone typed the address.
std::string gameText(std::string_view bytes);

// The Swedish text for a field's problem; empty for none.
std::string problemText(AccountProblem problem);

// Texts several forms share.
inline constexpr char staleFormText[] = "Formuläret hade gått ut. Fyll i det och skicka det igen.";
inline constexpr char passwordsDifferText[] = "Lösenorden är inte lika.";

}  // namespace tankrusch::portal::web
