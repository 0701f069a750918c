// SPDX-License-Identifier: GPL-3.0-or-later
// The portal's schema as numbered steps, the SQL files of store/schema/ compiled into the
// program (see store/schema/README.md). `init` applies the ones a database lacks, in order,
// each in one transaction (on SQLite all in one), one init at a time; `serve` and the
// operator commands refuse a database that is not at the latest version, so no process
// ever runs against a schema it does not know.
#pragma once

#include <string>

#include "portal/store/database.h"

namespace tankrusch::portal {

// The version that this program's schema has.
int latestSchemaVersion();

// The version of the database's schema: 0 when it has none yet.
int schemaVersion(Database& database);

// Brings the schema to the latest version and returns how many migrations were applied. On
// SQLite it also puts the file in rollback-journal mode (a database that was in write-ahead
// logging mode leaves it), so no process maps a file of the database. Concurrent calls, from any
// processes, wait for each other. Ends by updating the planner's statistics. `upTo` stops at
// an older version, for the tests of a migration's handling of old rows.
int migrate(Database& database, long long now, int upTo = latestSchemaVersion());

// An empty text when the database is ready for use, else the one line that says why not.
std::string schemaProblem(Database& database);

}  // namespace tankrusch::portal
