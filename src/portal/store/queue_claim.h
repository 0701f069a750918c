// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a worker takes a row of a queue table (the outbox, the records waiting for
// their replay): a claim held until a time, in the row's `claimed_until` column (0: free).
//
// A worker takes a row by one UPDATE that succeeds only while the claim is free or expired,
// so of several workers, in this process or another on the same database, one wins. A
// finished job clears the claim. A worker that stops or dies mid-job leaves its claim to
// expire, and then any worker takes the row over; nothing is handed back when a process
// starts, so one instance starting never takes the jobs another is running. A claim lasts
// longer than the job may take: a job that outlives it is at worst done twice.
#pragma once

#include <string>

#include "portal/store/soci.h"

namespace tankrusch::portal {

class QueueClaim {
  public:
    // `table` has an `id` and a `claimed_until BIGINT NOT NULL DEFAULT 0` column.
    QueueClaim(std::string table, long long seconds);

    // SQL for "the claim of `row` is free at the time bound to `now`" ("" for no alias),
    // for the queries that find the work.
    static std::string freeAt(const std::string& row, const std::string& now);
    // SQL for "the claim of `row` is held at the time bound to `now`".
    static std::string heldAt(const std::string& row, const std::string& now);

    // Takes row `id` for `seconds` from `now` when its claim is free and `condition` (SQL on
    // the row, without parameters; "" for none) holds, also setting `assignments` ("" for
    // none); false when another worker holds it or the condition fails.
    bool take(soci::session& sql, long long id, long long now, const std::string& assignments = "",
              const std::string& condition = "") const;
    // The job is done: the row is free again.
    void release(soci::session& sql, long long id) const;

  private:
    std::string table;
    long long seconds;
};

}  // namespace tankrusch::portal
