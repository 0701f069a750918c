// SPDX-License-Identifier: GPL-3.0-or-later
// WebRecordCourier: delivers the game records of accepted scores from the page, as the
// desktop's courier thread does, with the same RecordCourier (retries, backoff, Retry-After)
// on the page's clock, without a thread.
//
// A page timer wakes it when the first record is due; the record is posted with fetch() and
// the game goes on meanwhile; the answer settles it and arms the timer for the next one.
// When the page is left (pagehide), the first record still owed goes once more with
// fetch(..., {keepalive: true}), which the browser completes after the page is gone: the same
// request as every other attempt, where a beacon would set its own headers and take no
// header line of the form. Its answer is never read.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/record_courier.h"
#include "web_clock.h"

namespace tankrusch {

class WebRecordCourier final : public RecordOutbox {
  public:
    WebRecordCourier();
    ~WebRecordCourier() override;

    WebRecordCourier(const WebRecordCourier&) = delete;
    WebRecordCourier& operator=(const WebRecordCourier&) = delete;

    void send(RecordDelivery delivery) override;

    // The page's calls: the timer fired; a post ended ("status\nretry-after\nbody", or
    // status 0 and why when nothing came back); the page is being left.
    void due();
    void answered(const std::string& answer);
    void leaving();

  private:
    // Arms the page's timer for the first record owed, unless one is being posted.
    void schedule();

    WebClock clock;
    RecordCourier courier{clock};
};

}  // namespace tankrusch
