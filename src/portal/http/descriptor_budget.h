// SPDX-License-Identifier: GPL-3.0-or-later
// How many connections the process's file descriptors allow. Every connection holds one
// descriptor; the database's sessions (with SQLite's journal beside each), the logs, the
// listening socket, the event loop's own and the files a request opens need theirs too, and
// a connection accepted into the last of them would make the database fail to open a file
// ("unable to open database file") instead of the connection being refused.
#pragma once

#include <cstddef>

namespace tankrusch::portal {

struct DescriptorLimit {
    unsigned long long before = 0;  // the soft limit the process was started with
    unsigned long long now = 0;     // the soft limit in force, raised to the hard one
};

// Raises the soft limit of open descriptors to the hard one (a service manager's default
// soft limit is often 1024 under a far higher hard one).
DescriptorLimit raiseDescriptorLimit();

// Descriptors kept for everything but the connections.
std::size_t reservedDescriptors(std::size_t databaseSessions);

// At most `wanted` connections, and no more than the descriptors left after the reserve
// (one at least).
unsigned connectionsFor(unsigned long long descriptors, std::size_t databaseSessions,
                        unsigned wanted);

}  // namespace tankrusch::portal
