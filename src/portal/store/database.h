// SPDX-License-Identifier: GPL-3.0-or-later
// Database: where the portal keeps everything, SQLite or PostgreSQL behind one SOCI pool.
//
// Every service borrows a session for one unit of work (`Database::Lease`) and gives it back
// when the lease ends; several threads of the server share the pool. All SQL the services
// write is the common dialect of both engines with bound parameters; the few words that
// differ (identity columns, how a write transaction begins) come from here.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// The libpq keyword/value form of a "postgresql://USER:PASSWORD@HOST:PORT/NAME?KEY=VALUE"
// URI, percent-escapes decoded; nothing when it is no such URI.
std::optional<std::string> postgresKeywords(std::string_view uri);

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

    // One session of the pool for as long as the lease lives, checked before it is handed
    // out: one whose connection broke is opened again, and DatabaseUnavailable is thrown
    // when that fails. A lease ended by an exception has its connection checked by the next
    // lease, so a restarted server is noticed after one failed statement.
    class Lease {
      public:
        explicit Lease(Database& database);
        ~Lease();
        soci::session& operator*() { return *session; }
        soci::session* operator->() { return session; }

        // Called with a statement's failure: throws DatabaseUnavailable when the failure
        // is the connection's, else returns.
        void checkConnection(const soci::soci_error& failure);

        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

      private:
        Database& database;
        std::size_t index;
        soci::session* session;
        int exceptionsAtStart;
    };
    // For reading, or a single statement outside a transaction (migrations, tests).
    Lease lease() { return Lease(*this); }

    // Runs `work(session)` on a leased session; a broken connection ends it with
    // DatabaseUnavailable, and a read that meets a connection broken since its last use
    // is tried once more on a fresh one.
    template <class Work>
    decltype(auto) read(Work&& work);

    // Runs `work(session)` in a write transaction and commits it before returning, so what
    // it wrote is stored when this returns and the failure of the commit (a full disk, a
    // file that cannot be written) throws like any statement's. On SQLite it also holds
    // the process's write lock: SQLite takes one writer at a time, and threads queueing on
    // a mutex wait far less than ones polling the database's busy lock.
    template <class Work>
    decltype(auto) write(Work&& work);

    // How many write transactions this process has committed: what this process changed
    // since an earlier reading, without asking the database.
    unsigned long long commits() const { return committed.load(std::memory_order_acquire); }

  private:
    std::size_t acquire();
    void release(std::size_t index, bool suspect);
    void ensureUsable(std::size_t index);
    void openSession(soci::session& sql);

    DatabaseUrl url;
    std::string connectString;
    std::vector<std::unique_ptr<soci::session>> sessions;
    std::vector<std::size_t> idle;
    // Sessions that must prove their connection before their next use.
    std::vector<bool> suspect;
    std::mutex poolMutex;
    std::condition_variable sessionFree;
    std::mutex writeMutex;
    std::atomic<unsigned long long> committed{0};
};

// A write transaction on one session: committed by commit(), rolled back otherwise. On SQLite
// it takes the write lock at once, so two writers wait for each other instead of failing
// when a read lock would have to be upgraded.
class WriteTransaction {
  public:
    WriteTransaction(soci::session& sql, Engine engine);
    ~WriteTransaction();
    // Throws soci::soci_error when the database did not store the transaction.
    void commit();

    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

  private:
    soci::session& sql;
    bool open = true;
};

template <class Work>
decltype(auto) Database::read(Work&& work) {
    for (int attempt = 0;; ++attempt) {
        Lease sql(*this);
        try {
            return work(*sql);
        } catch (const soci::soci_error& failure) {
            try {
                sql.checkConnection(failure);
            } catch (const DatabaseUnavailable&) {
                if (attempt > 0) throw;
                continue;  // the next lease opens the connection again, or says it cannot
            }
            throw;
        }
    }
}

template <class Work>
decltype(auto) Database::write(Work&& work) {
    for (int attempt = 0;; ++attempt) {
        Lease sql(*this);
        std::unique_lock<std::mutex> writer;
        if (engine() == Engine::sqlite) writer = std::unique_lock<std::mutex>(writeMutex);
        std::optional<WriteTransaction> transaction;
        try {
            transaction.emplace(*sql, engine());
        } catch (const soci::soci_error& failure) {
            // Nothing was written yet: a connection found broken here is replaced and the
            // transaction begun again once.
            try {
                sql.checkConnection(failure);
            } catch (const DatabaseUnavailable&) {
                if (attempt > 0) throw;
                continue;
            }
            throw;
        }
        try {
            if constexpr (std::is_void_v<decltype(work(*sql))>) {
                work(*sql);
                transaction->commit();
                committed.fetch_add(1, std::memory_order_release);
                return;
            } else {
                auto result = work(*sql);
                transaction->commit();
                committed.fetch_add(1, std::memory_order_release);
                return result;
            }
        } catch (const soci::soci_error& failure) {
            transaction.reset();  // rolled back before the connection is looked at
            sql.checkConnection(failure);
            throw;
        }
    }
}

}  // namespace tankrusch::portal
