// SPDX-License-Identifier: GPL-3.0-or-later
// The record endpoint's logic, apart from HTTP: the game's input record of a submission the
// portal accepted, bound to it by the same form.
//
// The body is the accepted submission's form byte for byte, then "&fr=", then the record's
// bytes. The form's keyed digest finds the score it was accepted as: possession of those
// exact bytes proves what the password proved, so no password is hashed again and the
// request never waits for the hash queue. A score takes a few distinct records (the first
// that verifies lists it); the same bytes again are a repeat. Only requests that match no
// accepted submission count against the address's and the named account's limits.
//
// Replies like the submission's, HTTP 200: "0" taken or repeated (its replay follows off the
// request path), "3" no such submission was accepted, "4" the score has its most records,
// each followed by the game version line. A malformed body that matches nothing gets 400, a
// client over its limit 429 with Retry-After.
#pragma once

#include <string>
#include <string_view>

#include "portal/http/submission_endpoint.h"
#include "portal/service/records.h"
#include "portal/service/replay_signal.h"

namespace tankrusch::portal {

inline constexpr char recordPath[] = "/r0002-record";
inline constexpr char recordSeparator[] = "&fr=";
// The form before the record is the submission's, which is at most a few hundred bytes.
inline constexpr std::size_t recordBodyLimit = recordLargest + 4096;

// What the endpoint reaches of the portal's services.
struct RecordServices {
    ScoreService& scores;
    RecordStore& records;
    RateLimiter& limits;
    ReplaySignal& replaySignal;
    const PortalSettings& settings;
};

class RecordEndpoint {
  public:
    explicit RecordEndpoint(RecordServices services) : services(services) {}

    SubmissionReply handle(std::string_view body, const std::string& address);

  private:
    SubmissionReply answer(int status, std::string note) const;
    // A body that matches no accepted submission: counted, then refused.
    SubmissionReply unmatched(std::string_view body, std::size_t split, const std::string& address);

    RecordServices services;
};

}  // namespace tankrusch::portal
