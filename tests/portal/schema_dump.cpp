// SPDX-License-Identifier: GPL-3.0-or-later
#include "schema_dump.h"

#include <vector>

namespace tankrusch::portal::testing {

namespace {

// Runs the engine's own catalogue queries and joins their rows into one text. Each query gives a
// single text column and sorts its rows, so that equal schemas dump alike. SQLite stores no SQL
// for the indexes it makes itself, which the COALESCE turns into an empty text, and the table that
// ANALYZE creates is left out.
const std::vector<std::string> sqliteQueries = {
    "SELECT type || ' ' || name || ' on ' || tbl_name || ': ' || COALESCE(sql, '')"
    " FROM sqlite_master WHERE name <> 'sqlite_stat1' ORDER BY type, name",
};

// Dropped and system columns are left out, as are the triggers PostgreSQL makes itself for foreign
// keys. The column number is part of the text, so the order of columns counts too.
const std::vector<std::string> postgresQueries = {
    "SELECT 'column ' || c.relname || '.' || a.attname || ' ' || format_type(a.atttypid,"
    " a.atttypmod) || CASE WHEN a.attnotnull THEN ' not null' ELSE '' END || ' default '"
    " || COALESCE(pg_get_expr(d.adbin, d.adrelid), '-') || ' identity ' || a.attidentity::text"
    " || ' storage ' || a.attstorage::text || ' at ' || a.attnum::text"
    " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
    " LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
    " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' AND a.attnum > 0"
    " AND NOT a.attisdropped ORDER BY c.relname, a.attnum",
    "SELECT 'constraint ' || conrelid::regclass::text || ' ' || conname || ': '"
    " || pg_get_constraintdef(oid) FROM pg_constraint"
    " WHERE connamespace = 'public'::regnamespace ORDER BY conrelid::regclass::text, conname",
    "SELECT 'index ' || indexname || ': ' || indexdef FROM pg_indexes"
    " WHERE schemaname = 'public' ORDER BY indexname",
    "SELECT 'trigger ' || tgname || ': ' || pg_get_triggerdef(oid) FROM pg_trigger"
    " WHERE NOT tgisinternal ORDER BY tgname",
    "SELECT 'function ' || proname || ': ' || pg_get_functiondef(oid) FROM pg_proc"
    " WHERE pronamespace = 'public'::regnamespace ORDER BY proname",
};

}  // namespace

std::string schemaDump(Database& database) {
    auto sql = database.lease();
    std::string dump;
    for (const std::string& query :
         database.engine() == Engine::sqlite ? sqliteQueries : postgresQueries) {
        std::string line;
        // SOCI puts each fetched row into `line`; `execute` without arguments fetches none, so the
        // loop starts at the first row.
        soci::statement rows = (sql->prepare << query, soci::into(line));
        rows.execute();
        while (rows.fetch()) dump += line + "\n";
    }
    return dump;
}

}  // namespace tankrusch::portal::testing
