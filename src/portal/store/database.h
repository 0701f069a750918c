// SPDX-License-Identifier: GPL-3.0-or-later
// Database: where the portal keeps everything, SQLite or PostgreSQL behind one SOCI pool.
//
// Every service borrows a session for one unit of work (`Database::Lease`) and gives it back
// when the lease ends; several threads of the server share the pool. All SQL the services
// write is the common dialect of both engines with bound parameters; the few words that
// differ (identity columns, how a write transaction begins) come from here.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "portal/store/soci.h"

namespace tankrusch::portal {

// The database cannot be reached right now (its server restarted, the connection broke);
// the request may be tried again shortly. Every other failure of a statement stays a
// soci::soci_error.
struct DatabaseUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Engine { sqlite, postgresql };

// A `--database` setting: "sqlite:PATH" (":memory:" for a private in-memory database) or a
// PostgreSQL connection URI "postgresql://…" / "postgres://…" as libpq reads it.
struct DatabaseUrl {
    Engine engine = Engine::sqlite;
    std::string target;  // the SQLite file, or the whole PostgreSQL URI

    bool inMemory() const { return engine == Engine::sqlite && target == ":memory:"; }
};

// Nothing when the text is neither form.
std::optional<DatabaseUrl> parseDatabaseUrl(std::string_view text);
// sqlite:$STATE_DIRECTORY/portal.db under systemd, else sqlite:tankrusch-portal.db.
std::string defaultDatabaseUrl(const char* stateDirectory);

// The sessions a serving process keeps open unless told otherwise.
inline constexpr std::size_t defaultDatabaseConnections = 16;

class Database {
  public:
    // Opens `poolSize` sessions (one for an in-memory database: each session would see a
    // database of its own). Throws soci::soci_error when the database cannot be opened.
    Database(const DatabaseUrl& url, std::size_t poolSize);
    ~Database();

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Engine engine() const { return url.engine; }
    const DatabaseUrl& location() const { return url; }

    // A session of the pool for as long as the lease lives. A lease for writing on SQLite
    // also holds the process's write lock: SQLite takes one writer at a time, and threads
    // queueing on a mutex wait far less than ones polling the database's busy lock.
    class Lease {
      public:
        Lease(Database& database, bool writing)
            : session(*database.pool),
              writer(writing && database.engine() == Engine::sqlite
                         ? std::unique_lock<std::mutex>(database.writeMutex)
                         : std::unique_lock<std::mutex>()) {}
        soci::session& operator*() { return session; }
        soci::session* operator->() { return &session; }

      private:
        soci::session session;  // leased before the lock is waited for, returned after
        std::unique_lock<std::mutex> writer;
    };
    Lease lease() { return Lease(*this, false); }
    // For a statement that writes.
    Lease writeLease() { return Lease(*this, true); }

    // The column type of an id that the database numbers itself.
    std::string identityColumn() const;

  private:
    DatabaseUrl url;
    std::unique_ptr<soci::connection_pool> pool;
    std::mutex writeMutex;
};

// A write transaction on one session: committed by commit(), rolled back otherwise. On SQLite
// it takes the write lock at once, so two writers wait for each other instead of failing
// when a read lock would have to be upgraded.
class WriteTransaction {
  public:
    WriteTransaction(soci::session& sql, Engine engine);
    ~WriteTransaction();
    void commit();

    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

  private:
    soci::session& sql;
    bool open = true;
};

}  // namespace tankrusch::portal
