// SPDX-License-Identifier: GPL-3.0-or-later
#include "postgres_server.h"

#include <pwd.h>
#include <soci/postgresql/soci-postgresql.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "portal/store/soci.h"

namespace tankrusch::portal::testing {

namespace {

// Builds a throwaway PostgreSQL cluster by running initdb and pg_ctl as child processes, and hands
// out connection URLs that reach it through a unix socket in the cluster's own folder. The
// constructor makes the folder, initialises the cluster and calls start(); the destructor stops a
// server that still runs and deletes the folder. stop() and start() act on the same data
// directory, so a restart brings back the same cluster. Creating databases and ending connections
// need a running server, as each opens a session on the postgres database.
constexpr char user[] = "portal";
constexpr char socketPort[] = "5432";  // only names the socket file in the private folder

std::string readAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs a PostgreSQL program, as the postgres user when this process is root; its output
// goes to `log`. The exit status, or -1 when it could not be run.
int runTool(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> command;
    // The "--" ends runuser's own options, so that -D and the like reach the tool.
    if (geteuid() == 0) command = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    command.insert(command.end(), args.begin(), args.end());
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        FILE* out = std::fopen(log.c_str(), "a");
        if (out != nullptr) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        // The pointers refer into `command`, which must stay unchanged until execv. execv needs
        // the closing null and does no PATH search, so args[0] must be a full path.
        std::vector<char*> argv;
        for (std::string& arg : command) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tail(const std::string& text) {
    return text.size() > 800 ? text.substr(text.size() - 800) : text;
}

}  // namespace

PostgresServer& PostgresServer::shared() {
    static std::unique_ptr<PostgresServer> server;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        // An exception leaving the lambda would keep the flag unset, and the next caller would
        // start all over. Caught here, one failure is remembered and reported to every later
        // caller.
        try {
            server.reset(new PostgresServer());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    if (!server) throw std::runtime_error("cannot start PostgreSQL for the test: " + failure);
    return *server;
}

PostgresServer::PostgresServer() {
    std::string bin = TANKRUSCH_POSTGRESQL_BIN;
    if (!std::filesystem::exists(bin + "/initdb")) {
        throw std::runtime_error(bin + "/initdb is missing (package postgresql)");
    }
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/tankrusch-pg-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    folder = pattern;
    if (geteuid() == 0) {
        passwd* postgres = getpwnam("postgres");
        if (postgres == nullptr) throw std::runtime_error("there is no postgres system user");
        if (chown(folder.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            throw std::runtime_error("cannot give " + folder + " to the postgres user");
        }
    }
    // mkdtemp gives the folder mode 0700; other users must be able to enter it.
    chmod(folder.c_str(), 0755);
    std::string log = folder + "/setup.log";
    if (geteuid() == 0) {
        // The postgres user writes the log of the tools it runs.
        std::ofstream(log).flush();
        chmod(log.c_str(), 0666);
    }
    if (runTool({bin + "/initdb", "-D", folder + "/data", "-U", user, "--auth=trust", "-E", "UTF8",
                 "--no-sync"},
                log) != 0) {
        throw std::runtime_error("initdb failed: " + tail(readAll(log)));
    }
    start();
}

void PostgresServer::start() {
    std::string log = folder + "/setup.log";
    std::string options = "-c listen_addresses='' -c unix_socket_directories=" + folder + " -p " +
                          socketPort + " -c fsync=off";
    // With -w, pg_ctl returns once the server takes connections, or fails after 60 seconds, so
    // callers can connect right after start().
    if (runTool({std::string(TANKRUSCH_POSTGRESQL_BIN) + "/pg_ctl", "-D", folder + "/data", "-o",
                 options, "-l", folder + "/data/server.log", "-w", "-t", "60", "start"},
                log) != 0) {
        throw std::runtime_error("pg_ctl start failed: " + tail(readAll(log)) +
                                 tail(readAll(folder + "/data/server.log")));
    }
    started = true;
}

void PostgresServer::stop() {
    if (runTool({std::string(TANKRUSCH_POSTGRESQL_BIN) + "/pg_ctl", "-D", folder + "/data", "-m",
                 "immediate", "-w", "stop"},
                folder + "/setup.log") != 0) {
        throw std::runtime_error("pg_ctl stop failed: " + tail(readAll(folder + "/setup.log")));
    }
    started = false;
}

void PostgresServer::terminateConnections() {
    soci::session maintenance(soci::postgresql, url("postgres"));
    // The session leaves itself out, or it would cut its own query short; the backend_type filter
    // spares the server's internal processes.
    maintenance << "SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity"
                   " WHERE pid <> pg_backend_pid() AND backend_type = 'client backend'";
}

PostgresServer::~PostgresServer() {
    if (started) {
        // Not stop(), which throws on failure: a destructor must not.
        runTool({std::string(TANKRUSCH_POSTGRESQL_BIN) + "/pg_ctl", "-D", folder + "/data", "-m",
                 "immediate", "stop"},
                "/dev/null");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string PostgresServer::url(const std::string& database) const {
    // The host part stays empty and the folder goes in as a parameter, since libpq takes a host
    // beginning with a slash as a socket directory.
    return std::string("postgresql://") + user + "@/" + database + "?host=" + folder +
           "&port=" + socketPort;
}

std::string PostgresServer::createDatabase() {
    std::string name = "portal_test_" + std::to_string(++created);
    soci::session maintenance(soci::postgresql, url("postgres"));
    maintenance << "CREATE DATABASE " + name;
    return url(name);
}

}  // namespace tankrusch::portal::testing
