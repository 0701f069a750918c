// SPDX-License-Identifier: GPL-3.0-or-later
// The submission endpoint's logic, apart from HTTP: a form body and the client's address
// in, the HTTP status and reply text out.
//
// The reply is the game's: "0" accepted (stored, listed or flagged), "1" unknown or disabled
// account, "2" wrong password, each followed by the portal's game version on a second line,
// all with HTTP 200. A malformed body gets 400 and a client over its limit 429; neither is
// stored, and the game keeps its score for another attempt.
#pragma once

#include <string>
#include <string_view>

#include "portal/service/services.h"

namespace tankrusch::portal {

struct SubmissionReply {
    int httpStatus = 200;
    std::string body;
    std::string note;          // for the access log: the outcome, never a secret
    long long retryAfter = 0;  // seconds, for a 429
};

// What the endpoint reaches of the portal's services.
struct SubmissionServices {
    LoginGate& logins;
    ScoreService& scores;
    RateLimiter& limits;
    const PortalSettings& settings;
};

class SubmissionEndpoint {
  public:
    explicit SubmissionEndpoint(SubmissionServices services) : services(services) {}

    SubmissionReply handle(std::string_view body, const std::string& address);

  private:
    SubmissionReply answer(int status, std::string note) const;

    SubmissionServices services;
};

}  // namespace tankrusch::portal
