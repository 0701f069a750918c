// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/descriptor_budget.h"

#include <sys/resource.h>

#include <algorithm>

namespace tankrusch::portal {

namespace {

// Standard streams, the access log, the listening socket, the event loop's descriptors, the
// mail relay's connection, the files a video or a backup opens, with room to spare.
constexpr std::size_t processReserve = 64;
// fs.nr_open's default.
constexpr rlim_t kernelMost = 1 << 20;

}  // namespace

DescriptorLimit raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
    DescriptorLimit result{limit.rlim_cur, limit.rlim_cur};
    // Only when it is lower: a unit's LimitNOFILE= sets both, and its system call filter may
    // not allow the call at all.
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        // An unlimited hard limit is still bounded by the kernel's (fs.nr_open).
        raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, kernelMost);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) result.now = raised.rlim_cur;
    }
    return result;
}

std::size_t reservedDescriptors(std::size_t databaseSessions) {
    // A SQLite session holds its database file and, while it writes, the journal.
    return processReserve + 2 * databaseSessions;
}

unsigned connectionsFor(unsigned long long descriptors, std::size_t databaseSessions,
                        unsigned wanted) {
    unsigned long long reserve = reservedDescriptors(databaseSessions);
    unsigned long long left = descriptors > reserve ? descriptors - reserve : 1;
    return static_cast<unsigned>(
        std::max<unsigned long long>(1, std::min<unsigned long long>(wanted, left)));
}

}  // namespace tankrusch::portal
