// SPDX-License-Identifier: GPL-3.0-or-later
// The submission of the protocol code, over fetch() to the portal the page came from, with
// the page's client facts; the records of accepted scores delivered by the page's courier.
#pragma once

#include "protocol/client_facts.h"
#include "protocol/submission.h"
#include "web_http_transport.h"
#include "web_record_courier.h"
#include "web_system_facts.h"

namespace tankrusch {

class WebSubmitter final : public Submitter {
  public:
    WebSubmitter();
    std::int32_t submit(HighScoreRecord& record) override { return submission.submit(record); }

  private:
    WebRecordCourier courier;  // before the submission, which hands it records
    WebHttpTransport transport;
    WebSystemFacts system;
    ClientFacts facts{system};
    Submission submission;
};

}  // namespace tankrusch
