// SPDX-License-Identifier: GPL-3.0-or-later
// Submitter: sends the record's best score to the portal and leaves the outcome in the record.
//
// Called by the registration dialog on the main thread; blocks for the whole exchange (at
// least the three to four seconds of the speed measurement). The result is 0 when the score
// was accepted; -1 when the HTTP library or one of its entry points is missing, or the
// client could not even begin a request (it could not start, or the portal's address is
// not one it can use); -2 in every other case, including a connection that the server
// refused or that timed out (the record's status then has the transport's code, 10007 or
// 10028 over libcurl) and a response that is not a 2xx one. The dialog reads the record
// instead.
#pragma once

#include <cstdint>

#include "protocol/high_score_record.h"

namespace tankrusch {

class Submitter {
  public:
    virtual ~Submitter() = default;
    virtual std::int32_t submit(HighScoreRecord& record) = 0;
};

}  // namespace tankrusch
