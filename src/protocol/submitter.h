// SPDX-License-Identifier: GPL-3.0-or-later
// Submitter: sends the record's best score to the portal and leaves the outcome in the record.
//
// Called by the registration dialog. The result is 0 when the score was accepted; -1 when
// the HTTP library or one of its entry points is missing, or the client could not even begin
// a request (it could not start, or the portal's address is not one it can use); -2 in every
// other case, including a connection that the server refused or that timed out (the record's
// status then has the transport's code, 10007 or 10028 over libcurl) and a response that is
// not a 2xx one. The dialog reads the record instead.
//
// submit() blocks for the whole exchange (at least the three to four seconds of the first
// speed measurement of a best score). submitWhile() may run the exchange elsewhere and hand
// the caller's thread to `wait` meanwhile, which keeps the caller's events flowing until the
// predicate it is given turns false; the record is the caller's again once it returns.
#pragma once

#include <cstdint>
#include <functional>

#include "protocol/high_score_record.h"

namespace tankrusch {

// Runs the caller's events until inFlight() is false, and only then returns.
using WaitWhile = std::function<void(const std::function<bool()>& inFlight)>;

class Submitter {
  public:
    virtual ~Submitter() = default;
    virtual std::int32_t submit(HighScoreRecord& record) = 0;
    // The same exchange, waited for through `wait`. Unless a submitter runs it elsewhere, it
    // is submit() itself.
    virtual std::int32_t submitWhile(HighScoreRecord& record, const WaitWhile& wait) {
        (void)wait;
        return submit(record);
    }
};

}  // namespace tankrusch
