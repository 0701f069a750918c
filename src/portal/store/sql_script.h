// SPDX-License-Identifier: GPL-3.0-or-later
// A file of SQL statements, as a step of the schema is written, split into the statements
// that the engines take one at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tankrusch::portal {

// The statements of `script`, each without its closing ';'. A ';' inside a quoted text or
// name, a `--` comment, or a BEGIN … END or CASE … END block (a trigger's body) ends no
// statement. Each statement is given as one line: comments dropped, every run of
// whitespace outside quotes made one space and none left before ')' or ',', so the text
// SQLite keeps of a table or trigger is the same however the file is laid out. Throws
// std::invalid_argument when a quote or a block is left open.
std::vector<std::string> sqlStatements(std::string_view script);

}  // namespace tankrusch::portal
