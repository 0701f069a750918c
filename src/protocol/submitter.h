// Submitter: sends the record's best score to the portal and leaves the outcome in the record.
//
// Called by the registration dialog on the main thread; blocks for the whole exchange (at
// least the three to four seconds of the speed measurement). The result is 0 when the score
// was accepted, -1 when the HTTP library is missing or no connection could be opened, -2
// otherwise; the dialog reads the record instead.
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
