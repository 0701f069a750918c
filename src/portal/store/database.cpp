// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/store/database.h"

#include <fcntl.h>
#include <soci/postgresql/soci-postgresql.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sys/stat.h>

#include <algorithm>

#include "portal/store/soci.h"

namespace tankrusch::portal {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// SOCI's SQLite connect string; a value with blanks is quoted.
std::string sqliteConnectString(const std::string& path) {
    // Writers queue for up to 10 s instead of failing at once while another holds the lock.
    return "db=\"" + path + "\" timeout=10";
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A session that was closed, or whose reopening failed, has no backend.
bool sessionOpen(soci::session& sql) {
    return sql.get_backend() != nullptr;
}

// A database in write-ahead logging mode (one that init has not converted yet) has its
// index mapped into every process, and a write into that map after the -shm file was made
// immutable or append-only kills the process with SIGBUS. Such files are refused before each
// use; init takes the database out of that mode for good. (statx, not an open file: closing
// any descriptor of the database would drop the locks SQLite holds on it.)
void refuseUnwritableFiles(const DatabaseUrl& url) {
    if (url.inMemory()) return;
    for (const std::string& path : {url.target + "-shm"}) {
        struct statx facts {};
        if (::statx(AT_FDCWD, path.c_str(), 0, 0, &facts) != 0) continue;  // not made
        constexpr std::uint64_t unwritable = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
        if ((facts.stx_attributes_mask & unwritable) != 0 &&
            (facts.stx_attributes & unwritable) != 0) {
            throw soci::soci_error("the database's index " + path +
                                   " is immutable or append-only and cannot be written");
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// A libpq keyword value in single quotes.
std::string quoted(const std::string& value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

}  // namespace

std::optional<std::string> postgresKeywords(std::string_view uri) {
    if (startsWith(uri, "postgresql://")) {
        uri.remove_prefix(13);
    } else if (startsWith(uri, "postgres://")) {
        uri.remove_prefix(11);
    } else {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> keywords;
    std::string_view query;
    if (std::size_t mark = uri.find('?'); mark != std::string_view::npos) {
        query = uri.substr(mark + 1);
        uri = uri.substr(0, mark);
    }
    std::string_view authority = uri.substr(0, uri.find('/'));
    std::string_view path =
        authority.size() < uri.size() ? uri.substr(authority.size() + 1) : std::string_view();
    auto add = [&](std::string key, std::string_view raw) {
        std::optional<std::string> value = percentDecoded(raw);
        if (!value) return false;
        if (!value->empty()) keywords.emplace_back(std::move(key), std::move(*value));
        return true;
    };
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view user = authority.substr(0, at);
        authority = authority.substr(at + 1);
        std::size_t colon = user.find(':');
        if (!add("user", user.substr(0, colon))) return std::nullopt;
        if (colon != std::string_view::npos && !add("password", user.substr(colon + 1))) {
            return std::nullopt;
        }
    }
    // HOST, HOST:PORT, [IPv6]:PORT, and lists of them separated by commas.
    std::string hosts, ports;
    bool anyHost = false, anyPort = false;
    for (bool first = true; !authority.empty(); first = false) {
        std::string_view one = authority.substr(0, authority.find(','));
        authority.remove_prefix(std::min(authority.size(), one.size() + 1));
        std::string_view host = one, port;
        if (!one.empty() && one.front() == '[') {
            std::size_t close = one.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            host = one.substr(1, close - 1);
            if (close + 1 < one.size()) {
                if (one[close + 1] != ':') return std::nullopt;
                port = one.substr(close + 2);
            }
        } else if (std::size_t colon = one.rfind(':'); colon != std::string_view::npos) {
            host = one.substr(0, colon);
            port = one.substr(colon + 1);
        }
        std::optional<std::string> h = percentDecoded(host), p = percentDecoded(port);
        if (!h || !p) return std::nullopt;
        hosts += (first ? "" : ",") + *h;
        ports += (first ? "" : ",") + *p;
        anyHost = anyHost || !h->empty();
        anyPort = anyPort || !p->empty();
    }
    if (anyHost) keywords.emplace_back("host", hosts);
    if (anyPort) keywords.emplace_back("port", ports);
    if (!add("dbname", path)) return std::nullopt;
    while (!query.empty()) {
        std::string_view pair = query.substr(0, query.find('&'));
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
        std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        std::optional<std::string> key = percentDecoded(pair.substr(0, equals));
        if (!key || key->empty() || !add(*key, pair.substr(equals + 1))) return std::nullopt;
    }
    std::string out;
    for (const auto& [key, value] : keywords) {
        if (!out.empty()) out += ' ';
        out += key + "=" + quoted(value);
    }
    return out;
}

std::optional<DatabaseUrl> parseDatabaseUrl(std::string_view text) {
    if (startsWith(text, "sqlite:")) {
        std::string_view path = text.substr(7);
        // A quote would end SOCI's quoted value early.
        if (path.empty() || path.find('"') != std::string_view::npos) return std::nullopt;
        return DatabaseUrl{Engine::sqlite, std::string(path)};
    }
    if (postgresKeywords(text)) {
        return DatabaseUrl{Engine::postgresql, std::string(text)};
    }
    return std::nullopt;
}

std::string defaultDatabaseUrl(const char* stateDirectory) {
    if (stateDirectory != nullptr && *stateDirectory != '\0') {
        return std::string("sqlite:") + stateDirectory + "/portal.db";
    }
    return "sqlite:tankrusch-portal.db";
}

Database::Database(const DatabaseUrl& url, std::size_t poolSize) : url(url) {
    if (url.inMemory() || poolSize == 0) poolSize = 1;
    if (url.engine == Engine::sqlite) {
        connectString = sqliteConnectString(url.target);
    } else {
        std::optional<std::string> keywords = postgresKeywords(url.target);
        connectString = keywords.value_or(url.target);
    }
    for (std::size_t i = 0; i < poolSize; ++i) {
        sessions.push_back(std::make_unique<soci::session>());
        openSession(*sessions.back());
        idle.push_back(i);
        suspect.push_back(false);
    }
}

Database::~Database() = default;

void Database::openSession(soci::session& sql) {
    if (url.engine == Engine::sqlite) {
        sql.open(soci::sqlite3, connectString);
        sql << "PRAGMA foreign_keys = ON";
        // What is deleted is overwritten, so a player who left leaves no address or name in
        // the file's free pages either.
        sql << "PRAGMA secure_delete = ON";
    } else {
        sql.open(soci::postgresql, connectString);
    }
}

std::size_t Database::acquire() {
    std::unique_lock<std::mutex> lock(poolMutex);
    sessionFree.wait(lock, [this] { return !idle.empty(); });
    std::size_t index = idle.back();
    idle.pop_back();
    return index;
}

void Database::release(std::size_t index, bool failed) {
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (failed && url.engine == Engine::postgresql) {
            // A server that went away took every connection with it: each session proves
            // itself before its next statement instead of failing one request first.
            std::fill(suspect.begin(), suspect.end(), true);
        }
        idle.push_back(index);
    }
    sessionFree.notify_one();
}

void Database::ensureUsable(std::size_t index) {
    soci::session& sql = *sessions[index];
    if (url.engine == Engine::sqlite) {
        refuseUnwritableFiles(url);
        return;
    }
    bool check = false;
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        check = suspect[index];
    }
    if (!check && sessionOpen(sql)) return;
    if (sql.is_connected()) {  // a round trip to the server
        std::lock_guard<std::mutex> lock(poolMutex);
        suspect[index] = false;
        return;
    }
    try {
        sql.close();
        openSession(sql);
    } catch (const soci::soci_error& e) {
        throw DatabaseUnavailable(std::string("the database cannot be reached: ") +
                                  firstLine(e.get_error_message()));
    }
    std::lock_guard<std::mutex> lock(poolMutex);
    suspect[index] = false;
}

Database::Lease::Lease(Database& database)
    : database(database),
      index(database.acquire()),
      session(database.sessions[index].get()),
      exceptionsAtStart(std::uncaught_exceptions()) {
    try {
        database.ensureUsable(index);
    } catch (...) {
        database.release(index, false);
        throw;
    }
}

Database::Lease::~Lease() {
    database.release(index, std::uncaught_exceptions() > exceptionsAtStart);
}

void Database::Lease::checkConnection(const soci::soci_error& failure) {
    if (database.engine() != Engine::postgresql) return;
    if (sessionOpen(*session) && session->is_connected()) return;
    {
        // A server that went away took every connection with it.
        std::lock_guard<std::mutex> lock(database.poolMutex);
        std::fill(database.suspect.begin(), database.suspect.end(), true);
    }
    throw DatabaseUnavailable(std::string("the connection to the database broke: ") +
                              firstLine(failure.get_error_message()));
}

WriteTransaction::WriteTransaction(soci::session& sql, Engine engine) : sql(sql) {
    sql << (engine == Engine::sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
}

WriteTransaction::~WriteTransaction() {
    if (!open) return;
    try {
        sql << "ROLLBACK";
    } catch (const soci::soci_error&) {
        // The session is unusable anyway; the database has rolled back on its own.
    }
}

void WriteTransaction::commit() {
    // A COMMIT that fails leaves the transaction to the destructor's ROLLBACK, for a
    // database that did not roll back on its own.
    sql << "COMMIT";
    open = false;
}

}  // namespace tankrusch::portal
