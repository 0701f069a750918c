// SPDX-License-Identifier: GPL-3.0-or-later
// The record endpoint's logic, apart from HTTP: the game's input record of a submission the
// portal accepted, bound to it by the same form.
//
// The body is the accepted submission's form byte for byte, then "&fr=", then the record's
// bytes. The account's password is checked again (one password hash), the stored submission
// of that account, score and play time must carry the same client facts, and a submission
// takes one record: nobody without the password attaches one, nor a second one later.
//
// Replies like the submission's, HTTP 200: "0" taken (its replay follows off the request
// path), "1" unknown or disabled account, "2" wrong password, "3" no such submission was
// accepted, "4" another record is attached to it, each followed by the game version line.
// A malformed form gets 400, a client over its limit 429.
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
    LoginGate& logins;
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

    RecordServices services;
};

}  // namespace tankrusch::portal
