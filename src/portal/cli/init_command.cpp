// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>

#include "portal/cli/command.h"
#include "portal/service/portal_secrets.h"
#include "portal/store/migrations.h"

namespace tankrusch::portal::cli {

// Creates the portal's database or upgrades it, in an order that matters: the schema version is
// read first, a database newer than this program is refused before migrate runs, and the csrf key
// is asked for only once the schema is current.
int runInit(CommandContext& context) {
    std::vector<OptionDefinition> definitions = {databaseOption(context.environment)};
    Options options = Options::parse(definitions, context.args, 0, context.environment);
    if (options.help()) {
        context.out << helpText("init [OPTIONS]",
                                "Creates the database, or brings an older one up to date.",
                                definitions);
        return 0;
    }
    std::unique_ptr<Database> database = openDatabase(options, context.environment, false);
    int before = schemaVersion(*database);
    if (before > latestSchemaVersion()) throw RunError(schemaProblem(*database));
    int applied = migrate(*database, context.clock.now());
    portalSecret(*database, csrfKeyName);
    context.out << "database at schema version " << latestSchemaVersion();
    // migrate returned 0, so no step was due; running init again is harmless and just reports the
    // version.
    if (applied == 0) context.out << ", already up to date";
    context.out << "\n";
    return 0;
}

}  // namespace tankrusch::portal::cli
