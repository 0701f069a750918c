// SPDX-License-Identifier: GPL-3.0-or-later
// A database's schema as text, one line per fact and in a fixed order, so that two databases
// can be compared: SQLite's catalogue as stored; on PostgreSQL every table's columns (type,
// default, identity, storage), constraints, indexes, triggers and functions as the server
// prints them back.
#pragma once

#include <string>

#include "portal/store/database.h"

namespace tankrusch::portal::testing {

std::string schemaDump(Database& database);

}  // namespace tankrusch::portal::testing
