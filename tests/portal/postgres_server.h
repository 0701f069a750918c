// SPDX-License-Identifier: GPL-3.0-or-later
// A PostgreSQL server of its own for the tests: a cluster made with Debian's initdb in a
// temporary folder, started with pg_ctl on a unix socket in that folder (no TCP port to
// clash with anything), stopped and removed when the test process ends. Run as root, the
// server runs as the postgres system user, as it refuses to run as root.
#pragma once

#include <string>

namespace tankrusch::portal::testing {

class PostgresServer {
  public:
    // The one server of this process, started at the first call. Throws std::runtime_error
    // with the reason (and the tail of the server's output) when it cannot be started.
    static PostgresServer& shared();

    // A server of the caller's own, for a test that stops and starts it.
    PostgresServer();
    ~PostgresServer();

    // A fresh, empty database on the server: its URL for --database.
    std::string createDatabase();

    // Stops the server at once (as a crash would) and starts it again; throw
    // std::runtime_error with the reason when they fail.
    void stop();
    void start();
    // Ends every other session's connection, as an operator's pg_terminate_backend does.
    void terminateConnections();

  private:
    std::string url(const std::string& database) const;

    std::string folder;
    bool started = false;
    int created = 0;
};

}  // namespace tankrusch::portal::testing
